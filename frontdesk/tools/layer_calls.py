"""Free functions a file declares and defines, for the check of calls up the
order of areas (check_include_layers.py).

A lower area can call a higher one without including its headers: it
declares the function itself (or in a header of its own area) and the
linker finds the definition above. This reads the client's sources well
enough to see that: comments, strings and preprocessor lines removed, the
braces followed so that only namespace scope counts, a declaration being
`name(...);` there and a definition `name(...) {`, qualified by the
enclosing namespaces. File-local functions (static ones, those in unnamed
namespaces) are neither.
"""
import re

_TOKENS = re.compile(r'//[^\n]*|/\*.*?\*/|R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|"(?:\\.|[^"\\\n])*"|'
                     r"'(?:\\.|[^'\\\n])*'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.S | re.M)
_CALLABLE = re.compile(r'(~?[A-Za-z_]\w*(?:\s*::\s*~?[A-Za-z_]\w*)*)\s*\(')
_KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof", "static_assert",
             "catch", "noexcept", "throw", "alignas", "operator", "defined", "__attribute__"}
_TYPE_HEAD = re.compile(r'\b(class|struct|union|enum)\b')
_NAMESPACE_HEAD = re.compile(r'\bnamespace\b\s*([\w:]*)\s*$')
_EXTERN_C = re.compile(r'\bextern\s*""\s*$')


def _strip(text):
    return _TOKENS.sub(lambda m: " " if m.group(0).startswith(("/", "#")) else '""', text)


def _closing_paren(text, start):
    depth = 0
    for index in range(start, len(text)):
        if text[index] == "(":
            depth += 1
        elif text[index] == ")":
            depth -= 1
            if depth == 0:
                return index
    return -1


def _function_name(statement):
    """The name of the function a statement declares or whose body follows,
    or None: the last call-shaped name whose parentheses close the statement
    but for qualifiers, a trailing return type or an initializer list."""
    for match in reversed(list(_CALLABLE.finditer(statement))):
        name = re.sub(r"\s+", "", match.group(1))
        if name.split("::")[-1] in _KEYWORDS:
            continue
        close = _closing_paren(statement, match.end() - 1)
        if close < 0:
            continue
        tail = statement[close + 1:].strip()
        head = statement[:match.start()]
        if "=" in head.replace("==", "") or re.search(r"\b(using|typedef|friend|return|static)\b", head):
            return None
        if not re.match(r"^((const|noexcept|override|final|volatile|&|&&)\s*|->.*|:.*)*$", tail, re.S):
            continue
        if not head.strip() and "::" not in name:
            return None  # a macro's expansion or a call, not a declaration with a type
        return name
    return None


def scan(text):
    """(declared, defined): the qualified names of the free functions a
    source declares at namespace scope and those it defines there."""
    text = _strip(text)
    declared, defined = set(), set()
    scopes = []  # ("namespace", name) / ("anonymous", "") / ("other", "")
    statement_start = 0
    for index, char in enumerate(text):
        if char not in "{};":
            continue
        statement = text[statement_start:index]
        statement_start = index + 1
        at_namespace_scope = all(kind == "namespace" for kind, _ in scopes)
        in_unnamed = any(kind == "anonymous" for kind, _ in scopes)
        prefix = "".join(name + "::" for kind, name in scopes if kind == "namespace" and name)
        if char == "}":
            if scopes:
                scopes.pop()
            continue
        if char == ";":
            if at_namespace_scope and not in_unnamed and not _TYPE_HEAD.search(statement.split("(")[0]):
                name = _function_name(statement)
                if name:
                    declared.add(prefix + name)
            continue
        namespace = _NAMESPACE_HEAD.search(statement)
        if namespace:
            # "namespace a::b {" opens both at once, and one brace ends them
            scopes.append(("namespace", namespace.group(1)) if namespace.group(1) else ("anonymous", ""))
            continue
        if _EXTERN_C.search(statement):
            scopes.append(("namespace", ""))
            continue
        scopes.append(("other", ""))
        if at_namespace_scope and not in_unnamed and not _TYPE_HEAD.search(statement.split("(")[0]):
            name = _function_name(statement)
            if name:
                defined.add(prefix + name)
    return declared, defined
