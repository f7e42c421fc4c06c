#pragma once
// A sorted list box as the record holds it: texts in sorted order, a 32-bit
// item value with each, and the selected index (-1 when none).
#include <cstdint>
#include <string>
#include <vector>

namespace vorlip {

struct ListItem {
  std::string text;  // image bytes, one character each (Latin-1)
  std::int32_t itemData = 0;
};

class SortedList {
 public:
  // Adds `text` at its sorted place, after any equal text; returns that index
  // (the list's NewIndex).
  int AddItem(const std::string& text);
  void SetItemData(int index, std::int32_t value);
  std::int32_t ItemData(int index) const;
  const std::string& Text(int index) const;
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::vector<ListItem>& Items() const { return items_; }

  int ListIndex = -1;
  int NewIndex = -1;

 private:
  const ListItem& Item(int index) const;
  std::vector<ListItem> items_;
};

// Order of the lists: the texts uppercased as Latin-1 and compared by code point.
bool ListTextLess(const std::string& a, const std::string& b);

}  // namespace vorlip
