#pragma once
// The expression evaluator: the texts that index keys, sort expressions, filters, relations and
// one block of a criteria-set file are written in.
//
// A text compiles once into an immutable Expression (compilation is cached by text) and is then
// evaluated many times against a Context, which gives the fields of one work area. Names resolve
// to code-block parameters first, then to fields of the context. Calls resolve only in the
// function registry: built-ins plus the functions that subsystems register by name, so a text
// read from a data file can reach nothing else.
//
// The language (keywords and names in any case):
//   literals     10  2.5  .5  'text'  "text" (bytes kept, no escapes)  .T.  .F.  NIL
//                {a, b, ...} (an empty element is NIL)   {|p1, p2| expr, ...} (a code block)
//   operators, loosest first:  .OR.   .AND.   .NOT. !   == = != <> # < <= > >= $   + -
//                * / %   unary + -   ( expr, ... )
//   + adds numbers, joins texts, moves a date by days; - also gives the days between dates.
//   == is exact; = != <> # < <= > >= compare texts bytewise (unsigned) after removing
//   trailing blanks; a $ b: the text a occurs in b. .AND. and .OR. skip their right side when
//   the left one decides, and iif() evaluates only the branch it takes.
//   built-ins: str(n[,w[,d]]) iif(c,a,b) upper left right substr at ascan dtos ctod chr recno
//   empty trim rtrim val len deleted; str, ctod, dtos, val and upper are the support library's.
// A value text written by CSTRCOMPILAVEL evaluates to the value it was written from.
//
// Bounds: a text of more than 65536 characters, nesting deeper than 200 (parentheses, braces,
// unary operators), a number literal of more than 400 characters, a text result of more than
// 16 MiB, more than a million evaluation steps, or code blocks running more than 100 deep inside
// each other give an error result.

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
    // so an expression may remember positions between records. The pointer must not come to
    // stand for another layout while compiled texts live (take it from an object that lives as
    // long as the structure it describes, never from a freed one); nullptr asks for the names
    // to be looked up at every evaluation.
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

// A code block value made by a text, called through Value::call, evaluates with its
// parameters bound (missing ones NIL) against the context of the evaluation it is called from,
// or else the current one. Called from within an evaluation, a run-time error inside it is that
// evaluation's error; called from elsewhere it answers NIL.

// Program functions callable from texts, by name (case-insensitive), with their arguments
// already evaluated and the context being evaluated (nullptr when there is none). Registering
// a name again replaces the function, also in texts compiled before; a built-in (iif
// excepted) may be replaced so. A text that calls a name not registered when it is compiled does
// not compile.
using Function = std::function<Result<Value>(const Array& args, Context* context)>;
void registerFunction(std::string_view name, Function function);

} // namespace vorlap::expr
