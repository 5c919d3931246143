// An entity list owns heap records of one kind, in creation order.
//
// Passes walk a list with an iterator and erase records whose alive flag is
// clear; records appended during a walk are reached later in the same walk.
#pragma once

#include <list>
#include <memory>

template <typename Record>
using EntityList = std::list<std::unique_ptr<Record>>;
