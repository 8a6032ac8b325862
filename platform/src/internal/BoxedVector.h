// A vector whose values each stand in an allocation of their own, so that handing a value over
// to another such vector moves a pointer, not the value (a layout's pieces are large, and an
// edit hands thousands of them from the old layout to the new one). A value handed over leaves
// an empty slot behind, which no one reads: `Floor` is one past the last slot emptied, and a
// search over values in order starts there.
#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace jf {

template <typename T>
class BoxedVector {
  template <typename V, typename Base>
  class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = V*;
    using reference = V&;
    Iter() = default;
    explicit Iter(Base at) : at_(at) {}
    template <typename W, typename B>
    Iter(const Iter<W, B>& other) : at_(other.Slot()) {}  // (a value's iterator reads as a const one)
    Base Slot() const { return at_; }
    V& operator*() const { return **at_; }
    V* operator->() const { return at_->get(); }
    V& operator[](difference_type n) const { return *at_[n]; }
    Iter& operator++() { return ++at_, *this; }
    Iter& operator--() { return --at_, *this; }
    Iter operator++(int) { return Iter(at_++); }
    Iter operator--(int) { return Iter(at_--); }
    Iter& operator+=(difference_type n) { return at_ += n, *this; }
    Iter& operator-=(difference_type n) { return at_ -= n, *this; }
    Iter operator+(difference_type n) const { return Iter(at_ + n); }
    friend Iter operator+(difference_type n, const Iter& i) { return Iter(i.at_ + n); }
    Iter operator-(difference_type n) const { return Iter(at_ - n); }
    difference_type operator-(const Iter& other) const { return at_ - other.at_; }
    bool operator==(const Iter& other) const { return at_ == other.at_; }
    bool operator!=(const Iter& other) const { return at_ != other.at_; }
    bool operator<(const Iter& other) const { return at_ < other.at_; }
    bool operator>(const Iter& other) const { return at_ > other.at_; }
    bool operator<=(const Iter& other) const { return at_ <= other.at_; }
    bool operator>=(const Iter& other) const { return at_ >= other.at_; }

   private:
    Base at_{};
  };
  using Slots = std::vector<std::unique_ptr<T>>;

 public:
  using value_type = T;
  using iterator = Iter<T, typename Slots::iterator>;
  using const_iterator = Iter<const T, typename Slots::const_iterator>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }
  void reserve(size_t n) { slots_.reserve(n); }
  void clear() { slots_.clear(), floor_ = 0; }
  T& operator[](size_t i) { return *slots_[i]; }
  const T& operator[](size_t i) const { return *slots_[i]; }
  T& front() { return *slots_.front(); }
  const T& front() const { return *slots_.front(); }
  T& back() { return *slots_.back(); }
  const T& back() const { return *slots_.back(); }
  iterator begin() { return iterator(slots_.begin()); }
  iterator end() { return iterator(slots_.end()); }
  const_iterator begin() const { return const_iterator(slots_.begin()); }
  const_iterator end() const { return const_iterator(slots_.end()); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  void push_back(T&& value) { slots_.push_back(std::make_unique<T>(std::move(value))); }
  void pop_back() {
    slots_.pop_back();
    if (floor_ > slots_.size()) floor_ = slots_.size();
  }
  // Hands `from`'s value `i` over to the end of this one.
  void Take(BoxedVector& from, size_t i) {
    slots_.push_back(std::move(from.slots_[i]));
    if (i >= from.floor_) from.floor_ = i + 1;
  }
  bool Taken(size_t i) const { return !slots_[i]; }
  bool AnyTaken(size_t from, size_t to) const {  // among [from, to)
    for (size_t i = from; i < to && i < slots_.size(); ++i)
      if (!slots_[i]) return true;
    return false;
  }
  size_t Floor() const { return floor_; }

 private:
  Slots slots_;
  size_t floor_ = 0;
};

}  // namespace jf
