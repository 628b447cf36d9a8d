/*
 * Joins the two forms in the constructor body, once both members exist.
 */
#include "window/program.h"

#include "window/editor_wiring.h"

namespace besedka {

Program::Program(Disk* disk, Clock* clock, ErrorSink* errors)
    : form1(disk, clock, errors), form2(clock) {
  ConnectEditor(&form1, &form2);
}

}  // namespace besedka
