#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "model/ZoKemElementObject.h"

// The to-many accessors of the model's element lists (countOf..., objectIn...AtIndex,
// insertObject:in...AtIndex, removeObjectFrom...AtIndex) share these helpers.
//
// Inserting an element does not change its parent: an element keeps the parent it was made with
// (the shutter shortcuts, for instance, stay children of the mapping while they sit in a
// parameter's range). Only an element made without a parent is attached to the list's owner.
// An index past the end appends; removing at an index past the end does nothing.
namespace element_list {

template <class T>
std::shared_ptr<T> objectAt(const std::vector<std::shared_ptr<T>>& list, std::size_t index) {
    return index < list.size() ? list[index] : nullptr;
}

template <class T>
void insertAt(std::vector<std::shared_ptr<T>>& list, std::shared_ptr<T> element, std::size_t index,
              ZoKemElementObject* owner) {
    if (!element) return;
    if (!element->parent()) element->setParent(owner);
    if (index > list.size()) index = list.size();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(element));
}

template <class T>
void removeAt(std::vector<std::shared_ptr<T>>& list, std::size_t index) {
    if (index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace element_list
