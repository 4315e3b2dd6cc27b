// TypeScript sample
import type { Foo } from "./foo";
export interface Shape<T extends object = {}> {
  readonly name: string;
  area(scale?: number): number;
  [key: string]: unknown;
}
type Pair<A, B> = [A, B] | { first: A; second: B };
enum Color { Red = 1, Green, Blue = "blue" }
declare module "m" { export const v: number; }
namespace NS { export function f(): void {} }
abstract class Base<T> implements Shape<T> {
  private static count: number = 0;
  protected abstract compute(x: T): Promise<T>;
  constructor(public readonly name: string) {}
  area(scale = 1): number { return scale as number; }
}
function assertIsString(val: any): asserts val is string {
  if (typeof val !== "string") throw new TypeError(`not ${val}`);
}
const tuple: readonly [number, string] = [1, "a"] as const;
let maybe: string | undefined = undefined!;
const generic = <T,>(x: T): T => x;
@decorator() class Decorated { @prop() field?: boolean = true; }
export default Base;
