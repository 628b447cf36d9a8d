// A random row of a list just loaded: every row can be drawn, row 0 included.
#ifndef BESEDKA_ENGINE_RANDOM_ROW_H_
#define BESEDKA_ENGINE_RANDOM_ROW_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/line_list.h"
#include "platform/random.h"
#include "store/disk.h"

namespace besedka {

// Makes exactly one draw below the row count; an empty list gives "".
inline std::string RandomRow(const LineList& list, Random* random) {
  const auto row = static_cast<size_t>(random->Draw(static_cast<int32_t>(list.Count())));
  return row < list.Count() ? std::string(list[row]) : std::string();
}

// The same draw from a file loaded for a few of its rows.
inline std::string RandomRow(RowFile* file, Random* random) {
  const size_t count = file->Count();
  const auto row = static_cast<size_t>(random->Draw(static_cast<int32_t>(count)));
  return row < count ? file->Row(row) : std::string();
}

}  // namespace besedka

#endif  // BESEDKA_ENGINE_RANDOM_ROW_H_
