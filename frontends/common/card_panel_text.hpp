#pragma once
// The card's panel as lines of text, for the window's overlay and the
// terminal's lines under the picture: the registers two a line in hex with
// their names, the two ports decoded, the beam, the moment, the last port
// write, and what the registers make of a frame.
#include <string>
#include <vector>

#include "machine/card_panel.hpp"

namespace frontends {

std::vector<std::string> card_panel_lines(const machine::CardPanel& panel);

}  // namespace frontends
