#pragma once

namespace cv {
class Mat;
}

namespace vexfuse {

// Encodes `image` in the format named by the extension of `path` and puts it
// there through a temporary file in the same folder renamed over the target,
// so a failure leaves neither a half file nor a changed old one. False when
// the extension names no format, or the folder or file cannot be written.
bool WriteImageAtomically(const cv::Mat& image, const char* path);

}  // namespace vexfuse
