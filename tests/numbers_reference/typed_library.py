"""The typed library (libZelkoraFinanceNumbers) through ctypes, for the
reference scripts beside this one: each C function they call with its
argument and result types as numbers.h declares them.

    lib = typed_library.load(path)   # the library's file
"""
import ctypes


def load(path):
    lib = ctypes.CDLL(path)
    d, i, p, n = ctypes.c_double, ctypes.c_int, ctypes.c_void_p, ctypes.c_size_t
    for name in ("zf_fv", "zf_pv", "zf_pmt", "zf_nper"):
        f = getattr(lib, name)
        f.restype, f.argtypes = d, [d, d, d, d, i]
    for name in ("zf_ipmt", "zf_ppmt"):
        f = getattr(lib, name)
        f.restype, f.argtypes = d, [d, d, d, d, d, i]
    # The solvers: a status, the result through the last pointer.
    lib.zf_irr.argtypes = [p, n, ctypes.POINTER(d)]
    lib.zf_irr_all.argtypes = [p, n, p, n, ctypes.POINTER(n)]
    lib.zf_rate.argtypes = [d, d, d, d, i, d, ctypes.POINTER(d)]
    lib.zf_xirr.argtypes = [p, p, n, d, ctypes.POINTER(d)]
    for f in (lib.zf_irr, lib.zf_irr_all, lib.zf_rate, lib.zf_xirr):
        f.restype = i
    lib.zf_npv.argtypes = [d, p, n]
    lib.zf_xnpv.argtypes = [d, p, p, n]
    lib.zf_mirr.argtypes = [p, n, d, d]
    lib.zf_npv.restype = lib.zf_xnpv.restype = lib.zf_mirr.restype = d
    return lib
