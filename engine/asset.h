#pragma once
// Asset records. Art and sound are metadata only: a headless engine needs their sizes and lengths.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

class Asset {
 public:
  virtual ~Asset() = default;
  std::string path;  // project path, "Assets/HotUpdate/..."
  std::string name() const {
    auto slash = path.find_last_of('/');
    std::string n = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = n.find_last_of('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
  }
};

// An object template: the JSON tree that Instantiate builds.
class Template : public Asset {
 public:
  nlohmann::json root;
  // Why building it failed ("" until it does); Instantiate refuses it from then on, and the asset
  // store serves it no more.
  mutable std::string buildError;
};

class Sprite : public Asset {
 public:
  float width = 100, height = 100;  // native size in pixels
  float pixelsPerUnit = 100;
};

class Texture2D : public Asset {
 public:
  int width = 0, height = 0;
  std::string bytes;  // raw file bytes when the texture came from a download
};

class TextAsset : public Asset {
 public:
  std::string text;
};

class AudioClip : public Asset {
 public:
  float length = 1.0f;  // seconds
};

}  // namespace eng
