parts = []
for i in range(100000):
    parts.append(f"item {i}")
print(len(",".join(parts)))
