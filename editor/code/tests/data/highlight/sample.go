// Package main is a sample.
package main

import (
	"fmt"
	str "strings"
)

const Pi = 3.14
var counter int = 0x1F

type Shape interface {
	Area() float64
}

type Rect struct {
	W, H float64 `json:"w"`
}

func (r *Rect) Area() float64 { return r.W * r.H }

func main() {
	ch := make(chan int, 3)
	go func(n int) { ch <- n }(42)
	defer fmt.Println("done")
	select {
	case v := <-ch:
		fmt.Printf("%d %s\n", v, str.ToUpper('a'+"b"))
	default:
	}
	for i := range []int{1, 2} {
		if i > 0 { break } else { continue }
	}
	var s Shape = &Rect{W: 1, H: 2}
	switch t := s.(type) { case *Rect: _ = t; fallthrough_like(nil, true, iota) }
	m := map[string][]byte{"k": []byte(`raw`)}
	_ = m
}
