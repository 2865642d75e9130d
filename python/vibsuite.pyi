"""Type stubs of vibsuite, the two-mass vibration suite in Python."""
import os
from typing import Any, NamedTuple, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

__version__: str

Number = Union[float, int, str]
# A path of dan.txt, its text, or the nine numbers m1 m2 d1 d2 y10 y20 V10 V20 n.
Dan = Union[str, bytes, "os.PathLike[str]", Sequence[Number]]
Array = npt.NDArray[np.float64]


class Table(NamedTuple):
    """Times t (s), displacements y1, y2 (m), velocities V1, V2 (m/s)."""
    t: Array
    y1: Array
    y2: Array
    V1: Array
    V2: Array


class Comparison(NamedTuple):
    """vibcompare's --csv rows and --errors lines, by column (or as DataFrames)."""
    rows: Any
    errors: Any


class Fault(Exception):
    """A fault stop of the suite's code, with the programs' code, place and words."""
    code: int
    location: str
    words: str
    line: str


def model(dan: Dan, damping: Number = 2, n: Optional[int] = None) -> dict[str, Any]: ...
def run(dan: Dan, rule: str = "heun", damping: Number = 2, n: Optional[int] = None,
        pulse: str = "programs") -> Table: ...
def exact(dan: Dan, damping: Number = 2, t: Optional[Sequence[float]] = None,
          n: Optional[int] = None) -> Table: ...
def compare(dan: Dan, runs: Union[str, Sequence[str], None] = None,
            steps: Union[int, Sequence[int], None] = None, pulse: str = "programs",
            as_frame: bool = False) -> Comparison: ...
def modes(dan: Dan, damping: Number = 2) -> dict[str, Any]: ...
def frequency_response(dan: Dan, damping: Union[Number, Sequence[Number]] = 2,
                       omega: Optional[Sequence[float]] = None,
                       as_frame: bool = False) -> Any: ...
def fit(t: Sequence[Number], values: Sequence[Number], degree: int = 3) -> dict[str, Any]: ...
def real6(x: Number) -> float: ...
def text(x: Number, width: int, decimals: int) -> str: ...
