// The two settings of the Cpu\Cpu mode as the editor dialog holds them: the
// path the replies are written to and the pace of the automatic turns. The
// dialog keeps no copy: whoever needs a value reads the field at that moment.
#ifndef BESEDKA_SELFDIALOGUE_EDITOR_FIELDS_H_
#define BESEDKA_SELFDIALOGUE_EDITOR_FIELDS_H_

#include <string>
#include <string_view>

#include "engine/data_files.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace besedka {

// The fields' texts at start: replies go to the exchange file until the path
// field names another.
inline constexpr const char* kDefaultExchangePath = kExchangeFile;
inline constexpr int kDefaultIntervalMs = 1000;
// The interval field's range. Its caption says seconds; its value is used as
// milliseconds.
inline constexpr int kMinIntervalMs = 1;
inline constexpr int kMaxIntervalMs = 60000;

class EditorFields {
 public:
  virtual ~EditorFields() = default;
  // The path field's text (Windows-1251), where the next reply is written.
  virtual std::string PathField() const = 0;
  // The interval field's value in milliseconds, always within 1 to 60000.
  virtual int IntervalField() const = 0;
};

// Fields that keep their start values, for a window without its editor.
class DefaultEditorFields : public EditorFields {
 public:
  std::string PathField() const override { return kDefaultExchangePath; }
  int IntervalField() const override { return kDefaultIntervalMs; }
};

// The value of the interval field's text: the whole number it reads as,
// clamped to 1 to 60000; text that reads as no whole number (empty, "-",
// letters) gives the minimum, 1. A number still being typed is clamped too,
// so the automatic turns never get an interval below 1 ms nor stop.
int ReadIntervalField(std::string_view text);

// The field a number typed outside the range is replaced by when the focus
// leaves it: the nearer bound. Any other text is kept as it is (an emptied
// field stays empty: it reads as 1, within the range). Returns the text the
// field is to hold.
std::string ClampIntervalText(std::string_view text);

// The editor's focus timer: which field gets the keyboard focus at a tick.
enum class EditorField { kPath, kInterval };

// Reseeds `random` from the time of day and draws d from 1 to 6: 1, 3 and 5
// give the path field, 2, 4 and 6 the interval field.
EditorField PickFocusField(Clock* clock, Random* random);

}  // namespace besedka

#endif  // BESEDKA_SELFDIALOGUE_EDITOR_FIELDS_H_
