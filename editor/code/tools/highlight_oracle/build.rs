// Links the grammars that the tavrik build compiled (libtavrik_grammars.a).
fn main() {
    let dir = std::env::var("TAVRIK_GRAMMAR_LIB_DIR").expect("TAVRIK_GRAMMAR_LIB_DIR names the folder of libtavrik_grammars.a");
    println!("cargo:rustc-link-search=native={}", dir);
    println!("cargo:rustc-link-lib=static=tavrik_grammars");
    println!("cargo:rerun-if-env-changed=TAVRIK_GRAMMAR_LIB_DIR");
}
