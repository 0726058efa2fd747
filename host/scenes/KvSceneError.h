// The one error a scene can raise: a line that names the file and the place in it, e.g.
// "plan.json: /entities/12/layer: unknown layer "Walls"".
#pragma once

#include <stdexcept>
#include <string>

class KvSceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
