s = ""
for i in range(100000):
    s += f"item {i},"
print(len(s))
