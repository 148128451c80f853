"""pip's way into the Python package zelkora_finance (python/).

The build is the project's own CMake build with ZELKORA_BUILD_PYTHON=ON,
then `cmake --install --component python` into a staging folder, whose
package folder (the extension, the typed library beside it, the Python
files) goes into the wheel as it is. Offline, from Debian's packages:

    python3 -m venv --system-site-packages .venv
    .venv/bin/pip install --no-build-isolation .
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent
VERSION = re.search(r"project\(ZelkoraCalculatorFinance\s+VERSION\s+([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")).group(1)


class CMakeBuild(build_ext):
    """Builds and installs the python component with CMake instead of compiling sources itself."""

    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        stage = Path(self.build_temp).resolve() / "stage"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 8)))
        subprocess.check_call([
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DZELKORA_BUILD_PYTHON=ON", "-DZELKORA_PYTHON_BUNDLE_LIBRARY=ON",
            "-DZELKORA_BUILD_TESTS=OFF", "-DZELKORA_BUILD_CLI=OFF", "-DZELKORA_BUILD_FUZZERS=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}", "-DZELKORA_PYTHON_INSTALL_DIR=python",
        ])
        subprocess.check_call(["cmake", "--build", str(build), "-j", jobs, "--target", "zelkora_finance_core",
                               "--target", "zelkora_finance_sheet"])
        shutil.rmtree(stage, ignore_errors=True)
        subprocess.check_call(["cmake", "--install", str(build), "--component", "python", "--prefix", str(stage),
                               "--strip"])
        package = Path(self.get_ext_fullpath(ext.name)).parent
        package.mkdir(parents=True, exist_ok=True)
        # A wheel holds no symbolic links: the library goes in once, under the
        # name the extension asks for (libZelkoraFinanceNumbers.so.1), and the
        # file that name links to stays out.
        staged = stage / "python" / "zelkora_finance"
        linked = {f.resolve() for f in staged.iterdir() if f.is_symlink()}
        for f in staged.iterdir():
            if f.is_file() and (f.is_symlink() or f.resolve() not in linked):
                shutil.copy2(f.resolve(), package / f.name)


setup(
    name="zelkora-finance",
    version=VERSION,
    description="numpy-financial's functions and the Zelkora calculator over the ZelkoraFinanceNumbers library",
    long_description=(ROOT / "docs" / "python.md").read_text(encoding="utf-8"),
    long_description_content_type="text/markdown",
    license="MIT",
    python_requires=">=3.9",
    install_requires=["numpy"],
    ext_modules=[Extension("zelkora_finance._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
