// Editing a long array in place: the values after an edit move once, in the room the vector
// keeps, rather than once to close the gap and once to open it again.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace jf {

// `removed` values at `at` give way to `inserted` places, whose values the caller then sets.
template <typename T>
void MakeRoom(std::vector<T>& v, size_t at, size_t removed, size_t inserted) {
  const size_t size = v.size(), stop = at + removed;
  if (inserted > removed) {
    v.resize(size + inserted - removed);
    std::move_backward(v.begin() + long(stop), v.begin() + long(size), v.end());
  } else if (inserted < removed) {
    std::move(v.begin() + long(stop), v.end(), v.begin() + long(at + inserted));
    v.resize(size - (removed - inserted));
  }
}

}  // namespace jf
