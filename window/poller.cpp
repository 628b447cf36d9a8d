/*
 * Maps the inputs to outputs without stored state: text in the field alone sets send, convert and
 * insert, leaving the rest false.
 */
#include "window/poller.h"

namespace besedka {

PollerOutputs Poll(const PollerInputs& in) {
  PollerOutputs out;
  out.send = in.field_has_text;
  out.convert = in.field_has_text;
  out.insert = in.field_has_text;
  out.undo = in.view_has_lines;
  out.ctrl_z = in.view_has_lines;
  out.timer6 = in.cpu_cpu_checked;
  return out;
}

}  // namespace besedka
