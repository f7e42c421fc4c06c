#include "state/sorted_list.h"

#include <algorithm>

#include "state/failure.h"

namespace vorlip {

namespace {

char32_t UpperLatin1(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xB5) return 0x039C;  // micro sign -> capital mu
  if (c == 0xFF) return 0x0178;  // y with diaeresis -> capital Y with diaeresis
  return c;
}

}  // namespace

bool ListTextLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return UpperLatin1(static_cast<unsigned char>(x)) < UpperLatin1(static_cast<unsigned char>(y));
  });
}

int SortedList::AddItem(const std::string& text) {
  auto place = std::upper_bound(items_.begin(), items_.end(), text,
                                [](const std::string& t, const ListItem& item) { return ListTextLess(t, item.text); });
  auto inserted = items_.insert(place, ListItem{text, 0});
  NewIndex = static_cast<int>(inserted - items_.begin());
  if (ListIndex >= NewIndex) ++ListIndex;
  return NewIndex;
}

const ListItem& SortedList::Item(int index) const {
  if (index < 0 || index >= ListCount())
    Fail("list index " + std::to_string(index) + " outside the list");
  return items_[static_cast<std::size_t>(index)];
}

void SortedList::SetItemData(int index, std::int32_t value) {
  Item(index);
  items_[static_cast<std::size_t>(index)].itemData = value;
}

std::int32_t SortedList::ItemData(int index) const { return Item(index).itemData; }

const std::string& SortedList::Text(int index) const { return Item(index).text; }

void SortedList::Clear() {
  items_.clear();
  ListIndex = -1;
  NewIndex = -1;
}

}  // namespace vorlip
