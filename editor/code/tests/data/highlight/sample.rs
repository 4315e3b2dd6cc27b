//! Crate docs.
use std::collections::HashMap;
use crate::{self as me, other::Thing};

/// A point.
#[derive(Debug, Clone)]
pub struct Point<T: Copy> {
    pub x: T,
    y: T,
}

const MAX_SIZE: usize = 0x1F_u8 as usize;
static mut COUNTER: i32 = -3;

impl<T: Copy + Default> Point<T> {
    pub fn new(x: T) -> Self {
        Self { x, y: T::default() }
    }
    fn sum(&self) -> T where T: std::ops::Add<Output = T> { self.x + self.y }
}

enum Shape { Circle(f64), Square { side: f64 } }

fn area(s: &Shape) -> f64 {
    match s {
        Shape::Circle(r) => 3.14 * r * r,
        Shape::Square { side } if *side > 0.0 => side * side,
        _ => 0.0,
    }
}

macro_rules! twice { ($e:expr) => { $e; $e }; }

async fn run<'a>(name: &'a str) -> Result<(), Box<dyn std::error::Error>> {
    let mut map: HashMap<&str, Vec<u8>> = HashMap::new();
    map.insert(name, vec![1, 2, 3]);
    println!("{} {:?} \n\t{}", name, map.get(name), 'c');
    let raw = r#"raw "string""#;
    for (i, v) in map.iter().enumerate() { if i > 2 { break; } let _ = v; }
    loop { twice!(COUNTER); break; }
    unsafe { COUNTER += 1; }
    let closure = |a: i32, b| a + b;
    Ok(())
}
/* block
   comment */
