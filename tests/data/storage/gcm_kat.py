#!/usr/bin/env python3
# Known-answer vectors for the store's AES-256-GCM construction with a 16-byte
# all-zero nonce. GCM is computed here from first principles (GHASH in
# GF(2^128), J0 = GHASH(IV || 0^64 || [len(IV)]64) for a nonce that is not 96
# bits, CTR from inc32(J0)); only the AES block function comes from the
# `cryptography` package. Every vector is cross-checked against that package's
# AESGCM and written to gcm_vectors.json.
#
# The built-in EncodeUtil ciphertext (key trivenhaql9473826139475820746318,
# associated data "tovana-nodes01") deciphers to the payload password
# "Lv9#qTz2mRw".
#
# Run: python3 gcm_kat.py > gcm_vectors.json
import base64, json
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

def aes_ecb(key, block):
    e = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    return e.update(block) + e.finalize()

R = 0xE1 << 120
def gf_mul(x, y):
    z = 0; v = x
    for i in range(127, -1, -1):
        if (y >> i) & 1: z ^= v
        v = (v >> 1) ^ R if v & 1 else v >> 1
    return z

def ghash(h, data):
    y = 0
    for i in range(0, len(data), 16):
        blk = data[i:i+16].ljust(16, b'\0')
        y = gf_mul(y ^ int.from_bytes(blk, 'big'), h)
    return y

def pad16(b): return b + b'\0' * (-len(b) % 16)

def gcm(key, iv, aad, pt):
    h = int.from_bytes(aes_ecb(key, b'\0'*16), 'big')
    if len(iv) == 12:
        j0 = iv + b'\0\0\0\1'
    else:
        j0 = ghash(h, pad16(iv) + (0).to_bytes(8,'big') + (len(iv)*8).to_bytes(8,'big')).to_bytes(16,'big')
    ctr = int.from_bytes(j0, 'big')
    ct = b''
    for i in range(0, len(pt), 16):
        ctr = (ctr & ~0xffffffff) | ((ctr + 1) & 0xffffffff)
        ks = aes_ecb(key, ctr.to_bytes(16, 'big'))
        ct += bytes(a ^ b for a, b in zip(pt[i:i+16], ks))
    s = ghash(h, pad16(aad) + pad16(ct) + (len(aad)*8).to_bytes(8,'big') + (len(ct)*8).to_bytes(8,'big'))
    tag = (int.from_bytes(aes_ecb(key, j0), 'big') ^ s).to_bytes(16, 'big')
    return ct + tag

def both(key, aad, pt):
    a = gcm(key, b'\0'*16, aad, pt)
    b = AESGCM(key).encrypt(b'\0'*16, pt, aad)
    assert a == b, (a.hex(), b.hex())
    # a 12-byte nonce would give something else
    assert a != AESGCM(key).encrypt(b'\0'*12, pt, aad)
    return base64.b64encode(a).decode()

vectors = []
pk = b'kelvorantisquame6274019385716243'; pa = b'tvPrefs'
for t in ['', 'AUTH_DATA', 'DATA_LIST', 'Xin chào Việt Nam', 'a', 'exactly sixteen!', 'x' * 47]:
    vectors.append({'keyHex': pk.hex(), 'aadHex': pa.hex(), 'plainHex': t.encode().hex(), 'base64': both(pk, pa, t.encode())})
# Binary key, associated data and text, as a generic check of the construction.
bk = bytes(range(0x40, 0x60)); ba = bytes.fromhex('feedfacedeadbeeffeedfacedeadbeefabaddad2'); bp = bytes.fromhex('d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39')
vectors.append({'keyHex': bk.hex(), 'aadHex': ba.hex(), 'plainHex': bp.hex(), 'base64': both(bk, ba, bp)})
ek = b'trivenhaql9473826139475820746318'; ea = b'tovana-nodes01'
vectors.append({'keyHex': ek.hex(), 'aadHex': ea.hex(), 'plainHex': b'Lv9#qTz2mRw'.hex(), 'base64': both(ek, ea, b'Lv9#qTz2mRw')})
print(json.dumps({'nonce': '00' * 16, 'vectors': vectors}, indent=2))
