/*
 * Takes single command-line arguments apart for the header's parser templates and words the fault
 * that ends a reading. readOption splits the argument, looks its name up and calls takeValue only
 * when the row takes a value. The kind set on a fault decides which of its other fields
 * optionFaultText reads.
 */
#include "host/options/option_parsing.h"

#include "host/text/quoted_text.h"

namespace option_parsing {

bool isOption(const std::string& argument) { return argument.size() >= 2 && argument[0] == '-'; }

SplitArgument split(const std::string& argument)
{
    SplitArgument split;
    // Only a "--" argument is split, at its first '=': "--a=b=c" gives the value "b=c", while
    // "-h=1" stays whole as a name.
    const std::size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    split.name = argument.substr(0, equals);
    if (equals != std::string::npos) {
        split.hasValue = true;
        split.value = argument.substr(equals + 1);
    }
    return split;
}

bool takeValue(const SplitArgument& option, int argc, const char* const* argv, int* index, std::string* value,
               OptionFault* fault)
{
    // The next argument is taken even when it starts with '-': "--gif --size" makes "--size" the
    // value.
    if (!option.hasValue && *index + 1 >= argc) {
        fault->kind = OptionFault::Kind::NeedsValue;
        return false;
    }
    *value = option.hasValue ? option.value : argv[++*index];
    // Catches "--size=" as well as an empty next argument.
    if (value->empty()) {
        fault->kind = OptionFault::Kind::EmptyValue;
        return false;
    }
    return true;
}

}  // namespace option_parsing

std::string optionFaultText(const OptionFault& fault)
{
    switch (fault.kind) {
    case OptionFault::Kind::Unknown: return "unknown option " + shownQuoted(fault.argument) + " (see --help)";
    case OptionFault::Kind::Twice: return "option " + fault.longName + " is given twice";
    case OptionFault::Kind::TakesNoValue: return "option " + fault.name + " takes no value";
    case OptionFault::Kind::NeedsValue: return "option " + fault.name + " needs a value";
    case OptionFault::Kind::EmptyValue: return "option " + fault.name + " needs a value; got an empty one";
    case OptionFault::Kind::BadValue: return fault.name + " wants " + fault.wants + "; got " + shownQuoted(fault.value);
    case OptionFault::Kind::Other: break;
    }
    return fault.message;
}
