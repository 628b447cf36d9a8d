// The folders Base.bak-<date>-<time> that keep the old files of Base/ when a
// command replaces them. Each is made whole under a temporary name first,
// so that a kill or a failure never leaves a half-made one looking kept.
#ifndef BESEDKA_STORE_KEPT_COPY_H_
#define BESEDKA_STORE_KEPT_COPY_H_

#include <string>
#include <string_view>

namespace besedka {

// The start of every kept copy's name, before its date and time.
inline constexpr std::string_view kKeptFolderPrefix = "Base.bak-";

// Makes a new, empty, private folder `keep`.tmp-XXXXXX (the X's filled in
// so that the name is new) and returns its path; "" with errno set when it
// cannot be made.
std::string MakeHalfMadeKeptFolder(const std::string& keep);

// True for exactly the names of kept copies: Base.bak-DDDDDDDD-DDDDDD[-N].
bool IsKeptFolderName(std::string_view name);

// True for exactly the names MakeHalfMadeKeptFolder gives:
// Base.bak-DDDDDDDD-DDDDDD[-N].tmp-XXXXXX.
bool IsHalfMadeKeptFolderName(std::string_view name);

// Removes the half-made kept folder `name` in `folder`, when it is a real
// folder (not a link) holding plain files only; anything else in it, it is
// left whole. False when it was not removed.
bool RemoveHalfMadeKeptFolder(const std::string& folder, const std::string& name);

}  // namespace besedka

#endif  // BESEDKA_STORE_KEPT_COPY_H_
