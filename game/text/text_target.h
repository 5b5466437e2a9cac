#pragma once
// A control whose text the text service may set: labels and buttons. Controls that do not implement
// it can still be reached through Locale::set_text_setter.
#include <string>
#include <string_view>

namespace qv {

class TextTarget {
  public:
    virtual ~TextTarget() = default;
    virtual void set_text(std::string_view text) = 0;
};

}  // namespace qv
