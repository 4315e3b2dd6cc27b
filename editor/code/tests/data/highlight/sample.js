// JavaScript sample
import React, { useState } from "react";
export default class Widget extends React.Component {
  static defaultProps = { size: 10 };
  #secret = 42;
  constructor(props) {
    super(props);
    this.state = { open: false };
  }
  get size() { return this.props.size ?? 0; }
  async load(url) {
    const res = await fetch(`${url}/items?id=${this.#secret}`);
    return res.json();
  }
  render() {
    const { open } = this.state;
    return (
      <div className="widget" onClick={() => this.setState({ open: !open })}>
        {open ? <Item label='x' /> : null}
        <span>text &amp; more</span>
      </div>
    );
  }
}
function* gen(a, b = 2, ...rest) {
  let x = /ab+c/gi.test(a) ? 1e3 : 0b101;
  for (const [k, v] of Object.entries(rest)) { yield k + v; }
  if (typeof a === "undefined" || a instanceof Error) throw new Error("bad");
  label: while (true) { break label; }
}
const arrow = (p) => p?.value, obj = { method() {}, [computed]: 1, "quoted": true };
var undef = undefined; let nul = null; console.log(arrow, NaN, Infinity);
/* block */
