/*
 * Collects each frame's measurement rows as text, starting with the CSV header when that format is
 * chosen, and writes them all in one go at the end.
 */
#include "render/MeasureOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "render/StagedOutputs.h"
#include "state/WriteAll.h"

namespace vscope {

MeasureOutput::MeasureOutput(std::string path, MeasureFormat format)
    : path_(std::move(path)), format_(format) {
  if (format_ == MeasureFormat::Csv) {
    rows_ = MeasureCsvHeader();
  }
}

void MeasureOutput::Add(uint64_t frame, const Measurements& m) {
  rows_ += MeasureRows(format_, frame, m);
}

std::optional<std::string> MeasureOutput::Write() const {
  // A name of - means standard output, written directly; any other name is staged and then
  // committed.
  if (path_ == "-") {
    if (!WriteAll(STDOUT_FILENO, rows_)) {
      return std::string("cannot write the measurements to standard output: ") +
             std::strerror(errno);
    }
    return std::nullopt;
  }
  StagedOutputs output;
  if (auto error = output.Stage(path_, rows_)) {
    return error;
  }
  return output.Commit();
}

}  // namespace vscope
