// The tree-sitter highlight library as an oracle: prints the highlight events of one text.
// Usage: highlight_oracle GRAMMAR HIGHLIGHTS INJECTIONS LOCALS SOURCE NAMES
// Each argument after GRAMMAR is a file; NAMES holds the recognised names, one a line.
// Output: "start N", "end" and "source A B" lines, or "error" when highlighting fails.
use std::fs;
use tree_sitter::Language;
use tree_sitter_highlight::{HighlightConfiguration, HighlightEvent, Highlighter};

extern "C" {
    fn tree_sitter_rust() -> Language;
    fn tree_sitter_python() -> Language;
    fn tree_sitter_javascript() -> Language;
    fn tree_sitter_typescript() -> Language;
    fn tree_sitter_tsx() -> Language;
    fn tree_sitter_json() -> Language;
    fn tree_sitter_toml() -> Language;
    fn tree_sitter_bash() -> Language;
    fn tree_sitter_c() -> Language;
    fn tree_sitter_cpp() -> Language;
    fn tree_sitter_go() -> Language;
    fn tree_sitter_zig() -> Language;
    fn tree_sitter_yaml() -> Language;
}

fn grammar(name: &str) -> Language {
    unsafe {
        match name {
            "rust" => tree_sitter_rust(),
            "python" => tree_sitter_python(),
            "javascript" => tree_sitter_javascript(),
            "typescript" => tree_sitter_typescript(),
            "tsx" => tree_sitter_tsx(),
            "json" => tree_sitter_json(),
            "toml" => tree_sitter_toml(),
            "bash" => tree_sitter_bash(),
            "c" => tree_sitter_c(),
            "cpp" => tree_sitter_cpp(),
            "go" => tree_sitter_go(),
            "zig" => tree_sitter_zig(),
            "yaml" => tree_sitter_yaml(),
            other => panic!("no grammar {}", other),
        }
    }
}

fn main() {
    let args: Vec<String> = std::env::args().collect();
    if args.len() != 7 {
        eprintln!("usage: highlight_oracle GRAMMAR HIGHLIGHTS INJECTIONS LOCALS SOURCE NAMES");
        std::process::exit(2);
    }
    let read = |p: &str| fs::read_to_string(p).expect("readable file");
    let highlights = read(&args[2]);
    let injections = read(&args[3]);
    let locals = read(&args[4]);
    let source = fs::read(&args[5]).expect("readable source");
    let names: Vec<String> = read(&args[6]).lines().map(|l| l.to_string()).collect();
    let mut config = match HighlightConfiguration::new(grammar(&args[1]), &highlights, &injections, &locals) {
        Ok(c) => c,
        Err(e) => {
            println!("error {:?}", e);
            return;
        }
    };
    config.configure(&names);
    let mut highlighter = Highlighter::new();
    let events = match highlighter.highlight(&config, &source, None, |_| None) {
        Ok(e) => e,
        Err(_) => {
            println!("error");
            return;
        }
    };
    let mut out = String::new();
    for event in events {
        match event {
            Ok(HighlightEvent::HighlightStart(h)) => out.push_str(&format!("start {}\n", h.0)),
            Ok(HighlightEvent::HighlightEnd) => out.push_str("end\n"),
            Ok(HighlightEvent::Source { start, end }) => out.push_str(&format!("source {} {}\n", start, end)),
            Err(_) => {
                println!("error");
                return;
            }
        }
    }
    print!("{}", out);
}
