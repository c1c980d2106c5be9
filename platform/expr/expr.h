#pragma once
// The expression evaluator: the texts that index keys, sort expressions, filters, relations and
// one block of a criteria-set file are written in.
//
// A text compiles once into an immutable Expression (compilation is cached by text) and is then
// evaluated many times against a Context, which gives the fields of one work area. Names resolve
// to code-block parameters first, then to fields of the context. Calls resolve only in the
// function registry: built-ins plus the functions that subsystems register by name, so a text
// read from a data file can reach nothing else.

#include "support/result.h"
#include "support/value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vorlap::expr {

// What an expression sees of the work area it is evaluated on.
class Context {
public:
    virtual ~Context() = default;
    // Position (from 1) of a field by name, case-insensitive; 0 when the area has no such field.
    virtual int fieldPos(std::string_view name) const = 0;
    // Value of the field at a position of the current record.
    virtual Value fieldGet(int pos) const = 0;
    // Identifies the area's field layout: equal layouts give equal positions for equal names,
    // so an expression may remember positions between records.
    virtual const void* layout() const = 0;
    virtual long recNo() const = 0;
    virtual bool deleted() const = 0;
};

// The context of the selected work area, used when an evaluation is given none (as code blocks
// called later are). The table engine installs it; without one, names are not found and
// recno() answers 0.
void setCurrentContextProvider(std::function<Context*()> provider);
Context* currentContext();

class Expression; // compiled form; shared, immutable
using ExpressionPtr = std::shared_ptr<const Expression>;

// Compiles a text; the error gives the position (from 1) and what was expected there.
Result<ExpressionPtr> compile(std::string_view text);

// Evaluates against a context (nullptr: the current one). Run-time errors (type mismatch, bad
// argument) are error results.
Result<Value> evaluate(const Expression& expression, Context* context = nullptr);

// compile + evaluate.
Result<Value> evaluateText(std::string_view text, Context* context = nullptr);

// Program functions callable from texts, by name (case-insensitive), with their arguments
// already evaluated. Registering a name again replaces the function.
using Function = std::function<Result<Value>(const Array& args, Context* context)>;
void registerFunction(std::string_view name, Function function);

} // namespace vorlap::expr
