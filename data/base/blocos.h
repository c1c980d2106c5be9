#pragma once
// The block registry: index keys, sort expressions and filters are texts, and a text cannot
// hold a code block; so a table class registers its block under a number and writes
// "uEvalBloco(" + number + ")" (or with a value after a comma) into the text.
//
// Called from a text, a block sees the record the text is evaluated on as the current one
// (expr::currentContext(), table::WorkArea::evaluating()). One list for the whole process. A number
// stays valid until it is freed; a freed slot is empty and is taken again by the next registration.

#include "support/value.h"

#include <string>

namespace vorlap {

// Stores the block in the first empty slot, or at the end; its number (from 1).
int NREGBLOCO(Block block);

// Calls block `number` with the value; NIL for a number that holds no block.
Value UEVALBLOCO(int number, const Value& value = Value());

// Empties the slot; a number outside the list is ignored.
void ELIMBLOCO(int number);

// "uEvalBloco(n)": the text that calls block n from an expression.
std::string CCHAMABLOCO(int number);

} // namespace vorlap
