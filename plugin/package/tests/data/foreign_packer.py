"""Packs a small plugin as a package the way an outside tool would: Python's zipfile for the
archive and hashlib for the list, Node's crypto for the author's Ed25519 signature.

usage: foreign_packer.py OUT_FILE SIGNER_SCRIPT
Prints the author's public key in hex."""
import hashlib
import subprocess
import sys
import zipfile

out, signer = sys.argv[1], sys.argv[2]
files = {
    "plugin.toml": b'id = "ada.words"\nname = "Words"\nversion = "1.2.0"\nauthor = "Ada"\nlicense = "MIT"\nmain = "main.rn"\n',
    "main.rn": b"pub fn main() {}\n",
    "docs/readme.md": "# Words \u00e9\n".encode(),
}
package = "tavrik-package 1\nid ada.words\nversion 1.2.0\n"
for path in sorted(files, key=lambda p: p.encode()):
    data = files[path]
    package += f"{hashlib.sha256(data).hexdigest()} {len(data)} {path}\n"
statement = f"tavrik package 2\nrole author\nlist {hashlib.sha256(package.encode()).hexdigest()}\n"
key, sig = subprocess.run(["node", signer], input=statement.encode(), capture_output=True, check=True).stdout.decode().split()
signature = f'format = "tavrik-signature 2"\n\n[[signature]]\nrole = "author"\nkey = "{key}"\nsig = "{sig}"\n'
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("SIGNATURE", signature)
    for path in reversed(list(files)):  # any order: the check sorts
        z.writestr(path, files[path])
    z.writestr("PACKAGE", package)
print(key)
