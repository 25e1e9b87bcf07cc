#pragma once
// Keeps the last graphics frame the card showed, to write it as a PNG when
// the run ends.
#include "frontends/common/error_or.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/recording/output_file.hpp"
#include "machine/machine.hpp"

namespace frontends {

class ScreenshotRecorder : public machine::FrameObserver {
public:
    ScreenshotRecorder(OutputFile file, Colour phosphor) : file_(std::move(file)), phosphor_(phosphor) {}

    void on_frame(const machine::Frame& frame) override;
    // An error, with no file left, when there is no graphics frame to write
    // or writing failed.
    ErrorOr<void> finish();

private:
    OutputFile file_;
    Colour phosphor_;
    machine::Picture last_;
};

}  // namespace frontends
