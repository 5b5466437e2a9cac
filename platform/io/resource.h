#pragma once
// The base of everything the resource loader hands out (textures, audio streams, fonts, themes).
namespace qv {

class Resource {
  public:
    virtual ~Resource() = default;
};

}  // namespace qv
