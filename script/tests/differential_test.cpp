// Random integer, float, string and comparison expressions, run by the engine and by python3
// (whose big integers show where i64 arithmetic must fail with an overflow).

#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "script/run_script.h"
#include "script/tests/error_kinds.h"

namespace tavrik::script {
namespace {

namespace fs = std::filesystem;

struct Pair {
    std::string rune, python;
};

class Gen {
public:
    explicit Gen(unsigned seed) : rng_(seed) {}

    Pair int_expr(int depth) {
        if (depth == 0 || pick(4) == 0) {
            static const char* leaves[] = {"0", "1", "2", "3", "7", "13", "100", "65536", "2147483648",
                                           "4611686018427387904", "9223372036854775807", "3037000499",
                                           "1000000007"};
            std::string v = leaves[pick(std::size(leaves))];
            bool neg = pick(3) == 0;
            std::string r = neg ? "(-" + v + ")" : v;
            return {r, r};
        }
        static const char* ops[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "neg"};
        static const char* fns[] = {"A", "S", "Mu", "D", "R", "BA", "BO", "BX", "SL", "SR", "N"};
        std::size_t k = pick(std::size(ops));
        if (k == 10) {
            Pair a = int_expr(depth - 1);
            return {"(-(" + a.rune + "))", "N(" + a.python + ")"};
        }
        Pair a = int_expr(depth - 1);
        Pair b = k >= 8 ? shift_amount() : int_expr(depth - 1);
        return {"(" + a.rune + " " + ops[k] + " " + b.rune + ")", std::string(fns[k]) + "(" + a.python + ", " + b.python + ")"};
    }

    Pair float_expr(int depth) {
        if (depth == 0 || pick(4) == 0) {
            static const char* leaves[] = {"0.0", "0.5", "1.0", "2.25", "3.0", "0.1", "1e300", "1e-300", "7.5", "1e16"};
            std::string v = leaves[pick(std::size(leaves))];
            std::string r = pick(3) == 0 ? "(-" + v + ")" : v;
            return {r, r};
        }
        static const char* ops[] = {"+", "-", "*", "/"};
        std::size_t k = pick(4);
        Pair a = float_expr(depth - 1), b = float_expr(depth - 1);
        if (k == 3) return {"(" + a.rune + " / " + b.rune + ")", "FD(" + a.python + ", " + b.python + ")"};
        return {"(" + a.rune + " " + ops[k] + " " + b.rune + ")", "(" + a.python + " " + ops[k] + " " + b.python + ")"};
    }

    Pair string_expr(int depth) {
        if (depth == 0 || pick(3) == 0) {
            static const char* leaves[] = {"\"\"", "\"a\"", "\"ab\"", "\"b\"", "\"\\u{e9}\"", "\"Z\"", "\"a b\""};
            std::string v = leaves[pick(std::size(leaves))];
            std::string py = v == "\"\\u{e9}\"" ? "\"\\u00e9\"" : v;
            return {v, py};
        }
        Pair a = string_expr(depth - 1), b = string_expr(depth - 1);
        return {"(" + a.rune + " + " + b.rune + ")", "(" + a.python + " + " + b.python + ")"};
    }

    Pair comparison() {
        static const char* ops[] = {"<", "<=", ">", ">=", "==", "!="};
        std::string op = ops[pick(6)];
        switch (pick(4)) {
        case 0: {
            Pair a = int_expr(2), b = int_expr(2);
            return {a.rune + " " + op + " " + b.rune, "B((" + a.python + ") " + op + " (" + b.python + "))"};
        }
        case 1: {
            Pair a = float_expr(2), b = float_expr(2);
            return {a.rune + " " + op + " " + b.rune, "B((" + a.python + ") " + op + " (" + b.python + "))"};
        }
        case 2: {
            Pair a = string_expr(2);
            return {a.rune + ".len()", "len((" + a.python + ").encode())"};
        }
        default: {
            Pair a = string_expr(2), b = string_expr(2);
            return {a.rune + " " + op + " " + b.rune, "B((" + a.python + ") " + op + " (" + b.python + "))"};
        }
        }
    }

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

private:
    Pair shift_amount() {
        std::string v = std::to_string(pick(8) == 0 ? 64 + pick(8) : pick(64));
        if (pick(10) == 0) v = "(-1)";
        return {v, v};
    }
    std::mt19937 rng_;
};

const char* kPythonHelpers = R"py(
import math, sys
LO, HI = -(1 << 63), (1 << 63) - 1
class Fail(Exception):
    pass
def chk(v):
    if v < LO or v > HI: raise Fail("overflow")
    return v
def A(a, b): return chk(a + b)
def S(a, b): return chk(a - b)
def Mu(a, b): return chk(a * b)
def N(a): return chk(-a)
def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q
def D(a, b):
    if b == 0: raise Fail("division")
    return chk(tdiv(a, b))
def R(a, b):
    if b == 0: raise Fail("division")
    chk(tdiv(a, b))
    return a - b * tdiv(a, b)
def BA(a, b): return a & b
def BO(a, b): return a | b
def BX(a, b): return a ^ b
def SL(a, n):
    if n < 0 or n > 63: raise Fail("shift")
    v = (a << n) & ((1 << 64) - 1)
    return v - (1 << 64) if v >= (1 << 63) else v
def SR(a, n):
    if n < 0 or n > 63: raise Fail("shift")
    return a >> n
def FD(a, b):
    if b == 0.0:
        if a == 0.0 or math.isnan(a): return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b
def B(v): return "true" if v else "false"
def show(v):
    if isinstance(v, float): return repr(v)
    return str(v)
)py";

double as_double(const std::string& s) {
    if (s == "NaN" || s == "nan") return NAN;
    return std::strtod(s.c_str(), nullptr);
}

TEST(ScriptDifferential, AgreesWithPython) {
    if (std::system("python3 -c 'pass' > /dev/null 2>&1") != 0) {
        TAVRIK_MISSING_TOOL("python3 is missing: the differential test did not run");
    }
    Gen gen(20261217);
    std::vector<Pair> cases;
    for (int i = 0; i < 250; ++i) cases.push_back(gen.int_expr(3));
    for (int i = 0; i < 120; ++i) cases.push_back(gen.float_expr(3));
    for (int i = 0; i < 60; ++i) cases.push_back(gen.string_expr(3));
    for (int i = 0; i < 200; ++i) cases.push_back(gen.comparison());

    fs::path dir = fs::temp_directory_path() / ("tavrik-diff-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream py(dir / "cases.py");
        py << kPythonHelpers;
        for (const Pair& c : cases) {
            py << "try:\n    print(show(" << c.python << "))\nexcept Fail as e:\n    print('!' + str(e))\n";
        }
    }
    std::string cmd = "python3 " + (dir / "cases.py").string() + " > " + (dir / "out.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream out(dir / "out.txt");
    std::vector<std::string> expected;
    for (std::string line; std::getline(out, line);) expected.push_back(line);
    fs::remove_all(dir);
    ASSERT_EQ(expected.size(), cases.size());

    int errors_seen = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].rune + "  vs  " + cases[i].python);
        RunOptions o;
        RunOutcome r = run_script_text("pub fn main() { " + cases[i].rune + " }", "diff.rn", "/nonexistent", o);
        const std::string& want = expected[i];
        if (want.starts_with("!")) {
            ++errors_seen;
            EXPECT_EQ(r.status, RunOutcome::Status::Error) << r.text;
            EXPECT_EQ(error_kind_name(r.error_kind), want.substr(1)) << r.text;
            continue;
        }
        ASSERT_EQ(r.status, RunOutcome::Status::Value) << r.text;
        bool is_float = want.find_first_of(".en") != std::string::npos && want != "true" && want[0] != '"' &&
                        (want.find('.') != std::string::npos || want == "inf" || want == "-inf" || want == "nan" ||
                         want.find("e") != std::string::npos);
        if (is_float && r.debug_text[0] != '"') {
            double a = as_double(r.debug_text), b = as_double(want);
            EXPECT_TRUE((std::isnan(a) && std::isnan(b)) || a == b) << r.debug_text << " vs " << want;
        } else if (r.debug_text.starts_with("\"")) {
            EXPECT_EQ(r.text, want);
        } else {
            EXPECT_EQ(r.debug_text, want);
        }
    }
    EXPECT_GT(errors_seen, 20);  // the generator reaches the failing corners
}

}  // namespace
}  // namespace tavrik::script
