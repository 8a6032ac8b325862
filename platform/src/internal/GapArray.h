// An array edited where the edit before it was, or near: its values stand in one buffer around
// a gap left at the last edit, so that an edit moves the values between it and the one before,
// not every value after it (typing moves none).
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace jf {

template <typename T>
class GapArray {
 public:
  using value_type = T;
  size_t size() const { return data_.size() - gap_; }
  bool empty() const { return size() == 0; }
  T& operator[](size_t i) { return data_[i + (i >= at_ ? gap_ : 0)]; }
  const T& operator[](size_t i) const { return data_[i + (i >= at_ ? gap_ : 0)]; }
  T& back() { return (*this)[size() - 1]; }
  const T& back() const { return (*this)[size() - 1]; }
  void assign(size_t n, const T& value) {
    data_.assign(n, value);
    at_ = n, gap_ = 0;
  }
  void resize(size_t n) {
    MoveGap(size());
    data_.resize(n);
    at_ = n, gap_ = 0;
  }
  // Room for `n` values, which the gap takes once an edit needs it (so that the first edits
  // copy no buffer).
  void reserve(size_t n) { data_.reserve(n + gap_); }
  void clear() { data_.clear(), at_ = gap_ = 0; }
  // `removed` values at `at` give way to `inserted` ones of `value` (a copy: it may be one of
  // the array's own, which the edit moves).
  void Replace(size_t at, size_t removed, size_t inserted, const T value) {
    MoveGap(at);
    gap_ += removed;
    if (gap_ < inserted) {
      // (the room reserved first, which no copy of the buffer needs)
      const size_t need = inserted - gap_, spare = data_.capacity() - data_.size();
      const size_t more = spare >= need ? spare : need + std::max<size_t>(kRoom, size() / 64);
      data_.insert(data_.begin() + long(at_), more, T());
      gap_ += more;
    }
    std::fill(data_.begin() + long(at_), data_.begin() + long(at_ + inserted), value);
    at_ += inserted, gap_ -= inserted;
  }

 private:
  static constexpr size_t kRoom = 4096;  // values the gap opens for, at least, once filled
  void MoveGap(size_t at) {
    if (at < at_)
      std::move_backward(data_.begin() + long(at), data_.begin() + long(at_), data_.begin() + long(at_ + gap_));
    else if (at > at_)
      std::move(data_.begin() + long(at_ + gap_), data_.begin() + long(at + gap_), data_.begin() + long(at_));
    at_ = at;
  }

  std::vector<T> data_;
  size_t at_ = 0, gap_ = 0;  // where the gap starts in the buffer, and how long it is
};

}  // namespace jf
