#pragma once
// One option of a segment control: the text on its button and the value it stands for.
#include <string>

#include "platform/core/variant.h"

namespace qv {

struct SegmentOption {
    std::string label;  // also what identifies the button when the options are given again
    Variant value;      // a text or a number; compared with the current value by value
};

}  // namespace qv
