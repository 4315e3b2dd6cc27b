#!/usr/bin/env python3
"""Module docstring."""
import os
from typing import Optional as Opt, List

MAX = 10
__all__ = ["main"]

@decorator(arg=1)
class Shape(Base, metaclass=Meta):
    """A shape."""
    count: int = 0

    def __init__(self, name: str, *args, **kwargs) -> None:
        super().__init__()
        self.name = name
        self._cache = {k: v for k, v in kwargs.items() if v is not None}

    @property
    def area(self) -> float:
        return 3.14 * self.r ** 2

    async def fetch(self, url):
        async with session.get(url) as resp:
            return await resp.json()

def main(argv: Opt[List[str]] = None):
    x = lambda a, b=2: a + b
    try:
        n = int(argv[0]) if argv else 0x1F
    except (ValueError, IndexError) as e:
        print(f"bad {e!r} {n:>4}", file=sys.stderr)
        raise SystemExit(1) from e
    finally:
        pass
    while True and not False:
        break
    global MAX
    return None, True, ...

if __name__ == "__main__":
    main(b"bytes" + r"raw\n")
