/*
 * Keeps key-to-pointer pairs in an array of bucket chains, each a doubly linked list of heap items
 * that hold their own copy of the key. Every lookup by key goes through Lookup, which by default
 * moves the found item to the head of its chain. Insert, Set and Remove rely on that, and Remove
 * unlinks from the head without searching again. Insert grows the table once items outnumber
 * buckets two to one, rehashing every item into the new chains. A bucket count of zero, left by
 * Resize(0) or a failed allocation, makes every insert fail and every lookup miss.
 */
#include "ui/core/UIStringMap.h"

#include <cstdlib>
#include <cwchar>

namespace SkinUI {

namespace {
// Multiplies by 33 and adds each character, from last to first: for "ab" that is 98, then 98*33+97
// = 3331, which with 83 buckets falls in bucket 11.
unsigned HashKey(const wchar_t* key) {
  unsigned h = 0;
  for (size_t i = wcslen(key); i > 0; --i) h = h * 33u + static_cast<unsigned>(key[i - 1]);
  return h;
}
}  // namespace

CUIStringMap::CUIStringMap(int size) : m_aT(nullptr), m_nBuckets(0), m_nCount(0) { Resize(size); }

CUIStringMap::~CUIStringMap() {
  FreeItems();
  free(m_aT);
}

void CUIStringMap::FreeItems() {
  for (int i = 0; i < m_nBuckets; ++i) {
    Item* item = m_aT[i];
    while (item) {
      Item* next = item->next;
      delete item;
      item = next;
    }
    m_aT[i] = nullptr;
  }
  m_nCount = 0;
}

// Drops every item before reallocating, so a resize empties the map rather than rehashing it; a
// negative size counts as zero.
void CUIStringMap::Resize(int size) {
  FreeItems();
  free(m_aT);
  m_aT = nullptr;
  m_nBuckets = 0;
  if (size < 0) size = 0;
  if (size > 0) {
    m_aT = static_cast<Item**>(calloc(static_cast<size_t>(size), sizeof(Item*)));
    if (m_aT) m_nBuckets = size;
  }
}

void CUIStringMap::RemoveAll() { FreeItems(); }

// Callers must first make sure there is at least one bucket, and each caller here does, directly
// or through a successful Lookup.
unsigned CUIStringMap::Bucket(const wchar_t* key) const {
  return HashKey(key) % static_cast<unsigned>(m_nBuckets);
}

CUIStringMap::Item* CUIStringMap::Lookup(const wchar_t* key, bool optimize) const {
  if (m_nBuckets == 0 || m_nCount == 0 || !key) return nullptr;
  unsigned slot = Bucket(key);
  for (Item* item = m_aT[slot]; item; item = item->next) {
    if (item->key == key) {
      // The method is const, yet it can still relink the chain because only the pointer to the
      // table is const; the move also changes the order in which GetAt walks the items.
      if (optimize && item != m_aT[slot]) {
        // Unlink and move to the head of the chain.
        item->prev->next = item->next;
        if (item->next) item->next->prev = item->prev;
        item->prev = nullptr;
        item->next = m_aT[slot];
        m_aT[slot]->prev = item;
        m_aT[slot] = item;
      }
      return item;
    }
  }
  return nullptr;
}

void* CUIStringMap::Find(const wchar_t* key, bool optimize) const {
  Item* item = Lookup(key, optimize);
  return item ? item->data : nullptr;
}

bool CUIStringMap::Insert(const wchar_t* key, void* data) {
  if (m_nBuckets == 0 || !key) return false;
  if (Lookup(key, true)) return false;
  unsigned slot = Bucket(key);
  Item* item = new Item{CUIString(key), data, nullptr, m_aT[slot]};
  if (m_aT[slot]) m_aT[slot]->prev = item;
  m_aT[slot] = item;
  ++m_nCount;
  // With 83 buckets the 167th item triggers growth, to 167 buckets.
  if (m_nCount > 2 * m_nBuckets) Grow();
  return true;
}

void CUIStringMap::Grow() {
  // Past two items a bucket the chains would lengthen with every name: the table doubles, so
  // that a lookup stays short however many names a window holds.
  if (m_nBuckets > (1 << 28)) return;
  // The size 2n+1 keeps the modulus odd; the cap above keeps it within int.
  int size = m_nBuckets * 2 + 1;
  Item** table = static_cast<Item**>(calloc(static_cast<size_t>(size), sizeof(Item*)));
  // If allocation fails, the old table stays in use and its chains just grow longer.
  if (!table) return;
  for (int i = 0; i < m_nBuckets; ++i) {
    Item* item = m_aT[i];
    while (item) {
      Item* next = item->next;
      unsigned slot = HashKey(item->key.GetData()) % static_cast<unsigned>(size);
      item->prev = nullptr;
      item->next = table[slot];
      if (table[slot]) table[slot]->prev = item;
      table[slot] = item;
      item = next;
    }
  }
  free(m_aT);
  m_aT = table;
  m_nBuckets = size;
}

void* CUIStringMap::Set(const wchar_t* key, void* data) {
  // With no buckets nothing is stored and the given data is handed back, so the caller still holds
  // it.
  if (m_nBuckets == 0 || !key) return data;
  Item* item = Lookup(key, true);
  if (item) {
    void* old = item->data;
    item->data = data;
    return old;
  }
  Insert(key, data);
  return nullptr;
}

bool CUIStringMap::Remove(const wchar_t* key) {
  Item* item = Lookup(key, true);
  if (!item) return false;
  unsigned slot = Bucket(key);
  // Lookup moved it to the head.
  m_aT[slot] = item->next;
  if (item->next) item->next->prev = nullptr;
  delete item;
  --m_nCount;
  return true;
}

// Walks buckets from last to first and each chain from its head, so an index holds only until the
// next insert, removal, growth or reordering lookup; each call walks up to the index.
const wchar_t* CUIStringMap::GetAt(int index) const {
  if (m_nBuckets == 0 || m_nCount == 0 || index < 0) return nullptr;
  int pos = 0;
  for (int i = m_nBuckets; i > 0; --i) {
    for (Item* item = m_aT[i - 1]; item; item = item->next) {
      if (pos++ == index) return item->key.GetData();
    }
  }
  return nullptr;
}

}  // namespace SkinUI
