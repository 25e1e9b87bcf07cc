#pragma once
// An independent model of one cycle of the scene script: for each scene the
// events its calls and its pause leave in the trace, and the picture of page 1
// after it. Built from the script's calls and the drawing rules of
// reference.hpp, with plain loops over the script's constants.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "tests/support/bitmap.hpp"

namespace test_support {

inline constexpr int scene_count = 22;

// The scenes in script order, named for what they do.
inline constexpr std::array<const char*, scene_count> scene_names = {
    "PixelRunsSet",                  // 1
    "PixelRunsCleared",              // 2
    "GridDrawn",                     // 3
    "GridErased",                    // 4
    "ScreenFramed",                  // 5
    "ScreenCleared",                 // 6
    "CornerBoxesHatched",            // 7
    "CornerBoxInteriorsCleared",     // 8
    "CornerBoxesErased",             // 9
    "GraphicsMode",                  // 10
    "GridDrawnAgain",                // 11
    "GridClearedInsideCornerBoxes",  // 12
    "CornerBoxesFilledAndHatched",   // 13
    "GraphicsModeAgain",             // 14
    "NestedBoxesSwept",              // 15
    "BoxMovedAcross",                // 16
    "FilledBoxMovedAcross",          // 17
    "BoxMovedToTheMiddle",           // 18
    "NestedBoxesLeftStanding",       // 19
    "ScreenClearedAgain",            // 20
    "CirclesSwept",                  // 21
    "CircleAspectRestored",          // 22
};

struct Scene {
    std::string name;
    // Trace lines in order, the status reads of a frame wait left out.
    std::vector<std::string> events;
    // Page 1 after the scene.
    Bitmap picture;
    // How often the scene calls each routine, by the routine's name.
    std::map<std::string, int> calls;
};

struct ReferenceCycle {
    Scene opening;              // the cycle's opening pause
    std::vector<Scene> scenes;  // scenes 1 to 22
    double final_aspect;        // circle_aspect as the cycle leaves it
};

// One cycle begun on a blank page, whatever circle_aspect held before it.
ReferenceCycle reference_cycle();

// graphics_mode's port writes and page clear, without the status reads of
// its frame wait.
std::vector<std::string> graphics_mode_events();

}  // namespace test_support
