// undo and kept: the copies of old files that every changing command keeps,
// listed and put back.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/data/data_command.h"
#include "cli/data/data_folder.h"
#include "cli/data/heap.h"
#include "cli/data/keep_old_files.h"
#include "options/messages.h"
#include "platform/file_io.h"
#include "store/disk.h"
#include "store/file_set.h"
#include "store/kept_copy.h"

namespace besedka {
namespace {

// "2026-12-18 10:15:30" from the name Base.bak-20261218-101530[-N].
std::string WhenMade(const std::string& name) {
  // The stamp is read at fixed offsets: in 20261218-101530 the date fills 0 to 7, the dash is 8
  // and the time starts at 9, so a trailing "-N" is ignored. A stamp shorter than 13 characters
  // makes substr throw, so pass only names of the full form.
  const std::string stamp = name.substr(kKeptFolderPrefix.size());
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
         stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
}

// One decimal from 1024 up: 1023 gives "1023 B", 1536 gives "1.5 KiB", 1048576 gives "1.0 MiB".
// MiB is the largest unit, so 2 GiB reads "2048.0 MiB".
std::string Size(uintmax_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%ju B", bytes);
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024);
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024 * 1024));
  }
  return text;
}

std::string Command(const KeptCopy& copy) {
  return copy.command.empty() ? std::string(Tr("(command not noted)")) : copy.command;
}

// {"a", "b"} gives "a, b"; no names give an empty string, for which KeptCommand shows "-" in its
// files line.
std::string Join(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// The kept copy `wanted` names (as kept lists it, or its path), or the newest.
const KeptCopy& Chosen(const std::vector<KeptCopy>& copies, const Invocation& call,
                       const DataFolder& folder) {
  // Must come before back(), which is undefined on an empty vector.
  if (copies.empty()) {
    throw Failure{Fill(Tr("There is no kept copy beside %1 to put back"), {Shown(folder.base())})};
  }
  // Relies on the list running from oldest to newest; KeptCommand walks it backwards for the same
  // reason.
  if (call.args.empty()) return copies.back();
  std::string wanted = call.args[0];
  while (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
  // The trailing slashes had to go first, or "x/" would leave an empty name. Without any slash
  // rfind gives npos, and npos + 1 wraps to 0, so the whole word is kept.
  wanted = wanted.substr(wanted.rfind('/') + 1);
  for (const KeptCopy& copy : copies) {
    // The result refers into `copies`, so the caller must keep that vector alive and unchanged
    // while using it.
    if (copy.name == wanted) return copy;
  }
  throw Failure{Fill(Tr("There is no kept copy %1 beside %2 ('besedka-data kept' lists them)"),
                     {call.args[0], Shown(folder.base())})};
}

}  // namespace

// A Failure thrown at any step ends the command, and its text says how much was done by then. The
// order read, keep, commit, remove is what makes those texts true.
int UndoCommand(const Invocation& call) {
  DataFolder folder = DataFolder::Find(call.dir);
  std::string out;
  {
    DataLock lock(folder.disk());
    // A dry run returns before the first step that changes the data files, so it does not insist
    // on the lock.
    if (!call.dry_run) folder.RequireLock();
    const std::vector<KeptCopy> copies = ListKeptCopies(folder.dir());
    const KeptCopy& copy = Chosen(copies, call, folder);
    // Everything is read before anything is written.
    std::vector<std::string> bytes(copy.files.size());
    // bytes[i] belongs to copy.files[i] from here on; the sizes shown and the set written below
    // depend on that pairing.
    for (size_t i = 0; i < copy.files.size(); ++i) {
      const std::string path = copy.path + "/" + copy.files[i];
      ReserveHeapForFile(path);
      if (!ReadWholeFile(path, &bytes[i])) {
        throw Failure{Fill(Tr("Cannot read %1; nothing was put back"), {Shown(path)})};
      }
    }
    const std::string from =
        Fill(Tr("%1 (made %2 by %3)"), {copy.name, WhenMade(copy.name), Command(copy)});
    // Placed after the reading, so a dry run also reports a copy that cannot be read, and can show
    // real sizes.
    if (call.dry_run) {
      out += Fill(Tr("Would put back the files of %1:"), {from}) + "\n";
      for (size_t i = 0; i < copy.files.size(); ++i) {
        out += "  " +
               Fill(Tr("%1 (%2)"), {Shown(folder.PathOf(copy.files[i])), Size(bytes[i].size())}) +
               "\n";
      }
      for (const std::string& name : copy.created) {
        if (folder.Has(name)) {
          out += "  " +
                 Fill(Tr("%1 would go: that command made it"), {Shown(folder.PathOf(name))}) + "\n";
        }
      }
      Print(out);
      return kDone;
    }
    // What this changes: the files it puts back, and those it removes.
    std::vector<std::string> names = copy.files;
    // Files about to be removed are kept as well, not just those about to be overwritten. One that
    // is already gone has nothing to keep.
    for (const std::string& name : copy.created) {
      if (folder.Has(name)) names.push_back(name);
    }
    // Must run before the commit, while the folder still holds the present files. The note joins
    // this command line and the name of the copy put back, in square brackets.
    const std::string kept = KeepOldFiles(folder, Tr("; nothing was put back"),
                                          {call.command_line + " [" + copy.name + "]", names});
    // The files go back as one set, byte for byte.
    FileSet set(folder.base());
    for (size_t i = 0; i < copy.files.size(); ++i) {
      if (!set.Add(folder.PathOf(copy.files[i]), bytes[i])) {
        throw Failure{Fill(Tr("Cannot write %1; nothing was put back"),
                           {Shown(folder.PathOf(copy.files[i]))})};
      }
    }
    // Tells two failures apart: still false, the folder is as it was; true, the set is partly in
    // place and is left for the next program to finish.
    bool begun = false;
    if (!set.Commit(&begun)) {
      throw Failure{
          begun ? Fill(Tr("Cannot put the old files in place in %1; the next program to "
                          "use the folder finishes it"),
                       {Shown(folder.base())})
                : Fill(Tr("Cannot write to %1; nothing was put back"), {Shown(folder.base())})};
    }
    out += Fill(Tr("Put back the files of %1:"), {from}) + "\n";
    for (size_t i = 0; i < copy.files.size(); ++i) {
      out += "  " + Shown(folder.PathOf(copy.files[i])) + "\n";
    }
    // The files that command made were not there before it.
    for (const std::string& name : copy.created) {
      if (!folder.Has(name)) continue;
      const std::string path = folder.PathOf(name);
      // Comes only after the commit, so a failed commit removes nothing. A failure here leaves the
      // old files back and any earlier removals done.
      if (unlink(path.c_str()) != 0) {
        throw Failure{Fill(Tr("Cannot remove %1, which that command made; the other files are "
                              "put back"),
                           {Shown(path)})};
      }
      out += "  " + Fill(Tr("%1 removed: that command made it"), {Shown(path)}) + "\n";
    }
    SyncFolder(folder.base());
    // Last, so that a failure above throws past it and this undo prunes nothing.
    ForgetOldKeptCopies(folder.dir(), call.keep);
    out += KeptLine(kept);
  }
  // Outside the block that holds the lock, so a slow terminal does not keep other programs
  // waiting.
  Print(out);
  return kDone;
}

// Only lists, so it takes no DataLock. Finding no copies is a normal result here, while
// UndoCommand throws for it.
int KeptCommand(const Invocation& call) {
  const DataFolder folder = DataFolder::Find(call.dir);
  const std::vector<KeptCopy> copies = ListKeptCopies(folder.dir());
  if (copies.empty()) {
    Print(Fill(Tr("No kept copies beside %1"), {Shown(folder.base())}) + "\n");
    return kDone;
  }
  std::string out;
  uintmax_t all = 0;
  // The newest first: the one undo puts back.
  for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
    all += copy->bytes;
    out += copy->name + "  " + WhenMade(copy->name) + "  " + Size(copy->bytes) + "  " +
           Command(*copy) + "\n";
    out += "    " + Fill(Tr("files: %1"), {copy->files.empty() ? "-" : Join(copy->files)});
    if (!copy->created.empty()) out += "; " + Fill(Tr("made by it: %1"), {Join(copy->created)});
    out += "\n";
  }
  // The count picks the singular or plural form and is also %1; the total of all copies is %2.
  out += Fill(TrN("%1 kept copy, %2 in all", "%1 kept copies, %2 in all", copies.size()),
              {std::to_string(copies.size()), Size(all)}) +
         "\n";
  Print(out);
  return kDone;
}

}  // namespace besedka
