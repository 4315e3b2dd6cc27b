#include "script/prelude.h"

namespace tavrik::script {

std::string_view prelude_source() {
    // A function named Kind__name is the method `name` of values of that kind.
    return R"rune(
use std::cmp::Ordering;

fn Vec__map(self, f) { let out = Vec::with_capacity(self.len()); for x in self { out.push(f(x)); } out }
fn Vec__filter(self, f) { let out = []; for x in self { if f(x) { out.push(x); } } out }
fn Vec__for_each(self, f) { for x in self { f(x); } }
fn Vec__any(self, f) { for x in self { if f(x) { return true; } } false }
fn Vec__all(self, f) { for x in self { if !f(x) { return false; } } true }
fn Vec__find(self, f) { for x in self { if f(x) { return Some(x); } } None }
fn Vec__position(self, f) { let i = 0; for x in self { if f(x) { return Some(i); } i += 1; } None }
fn Vec__fold(self, init, f) { let acc = init; for x in self { acc = f(acc, x); } acc }
fn Vec__retain(self, f) { let keep = []; for x in self { if f(x) { keep.push(x); } } self.clear(); self.extend(keep); }
fn Vec__flat_map(self, f) { let out = []; for x in self { for y in f(x) { out.push(y); } } out }
fn Vec__sort_by_key(self, f) { self.sort_by(|a, b| f(a).cmp(f(b))); }
fn Vec__sort_by(self, f) {
    let n = self.len();
    let src = self.clone();
    let width = 1;
    while width < n {
        let out = Vec::with_capacity(n);
        let i = 0;
        while i < n {
            let mid = if i + width < n { i + width } else { n };
            let hi = if mid + width < n { mid + width } else { n };
            let a = i;
            let b = mid;
            while a < mid && b < hi {
                match f(src[b], src[a]) {
                    Ordering::Less => { out.push(src[b]); b += 1; }
                    _ => { out.push(src[a]); a += 1; }
                }
            }
            while a < mid { out.push(src[a]); a += 1; }
            while b < hi { out.push(src[b]); b += 1; }
            i = hi;
        }
        src = out;
        width *= 2;
    }
    let k = 0;
    while k < n { self[k] = src[k]; k += 1; }
}

fn Iterator__map(self, f) { let out = []; for x in self { out.push(f(x)); } out.iter() }
fn Iterator__filter(self, f) { let out = []; for x in self { if f(x) { out.push(x); } } out.iter() }
fn Iterator__flat_map(self, f) { let out = []; for x in self { for y in f(x) { out.push(y); } } out.iter() }
fn Iterator__for_each(self, f) { for x in self { f(x); } }
fn Iterator__any(self, f) { for x in self { if f(x) { return true; } } false }
fn Iterator__all(self, f) { for x in self { if !f(x) { return false; } } true }
fn Iterator__find(self, f) { for x in self { if f(x) { return Some(x); } } None }
fn Iterator__position(self, f) { let i = 0; for x in self { if f(x) { return Some(i); } i += 1; } None }
fn Iterator__fold(self, init, f) { let acc = init; for x in self { acc = f(acc, x); } acc }

fn Range__map(self, f) { self.iter().map(f) }
fn Range__filter(self, f) { self.iter().filter(f) }
fn Range__for_each(self, f) { for x in self { f(x); } }
fn Range__fold(self, init, f) { let acc = init; for x in self { acc = f(acc, x); } acc }
fn Range__any(self, f) { for x in self { if f(x) { return true; } } false }
fn Range__all(self, f) { for x in self { if !f(x) { return false; } } true }

fn Option__map(self, f) { match self { Some(x) => Some(f(x)), None => None } }
fn Option__and_then(self, f) { match self { Some(x) => f(x), None => None } }
fn Option__unwrap_or_else(self, f) { match self { Some(x) => x, None => f() } }
fn Option__filter(self, f) { match self { Some(x) => if f(x) { Some(x) } else { None }, None => None } }
fn Option__ok_or_else(self, f) { match self { Some(x) => Ok(x), None => Err(f()) } }

fn Result__map(self, f) { match self { Ok(x) => Ok(f(x)), Err(e) => Err(e) } }
fn Result__map_err(self, f) { match self { Ok(x) => Ok(x), Err(e) => Err(f(e)) } }
fn Result__and_then(self, f) { match self { Ok(x) => f(x), Err(e) => Err(e) } }
fn Result__unwrap_or_else(self, f) { match self { Ok(x) => x, Err(e) => f(e) } }
)rune";
}

}  // namespace tavrik::script
