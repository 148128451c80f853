"""The Dask recipe of docs/python.md on a local cluster of two worker
processes: a DataFrame of loans through map_partitions(npf.pmt ...) and a
bag of command lines through calc_lines, identical to one process."""

import numpy as np
import pytest

import zelkora_finance as npf


dd = pytest.importorskip("dask.dataframe")
db = pytest.importorskip("dask.bag")
pd = pytest.importorskip("pandas")
distributed = pytest.importorskip("distributed")


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1, host="127.0.0.1",
                                  dashboard_address=None, silence_logs=40) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def payments(loans):
    """One partition of loans (annual rate, years, principal) to their monthly payments."""
    return pd.Series(npf.pmt(loans["rate"] / 12, loans["years"] * 12, loans["principal"]), index=loans.index)


def test_loans_dataframe_on_the_cluster_matches_one_process(client):
    rng = np.random.default_rng(19)
    loans = pd.DataFrame({"rate": rng.uniform(0.01, 0.12, 20_000), "years": rng.integers(5, 31, 20_000),
                          "principal": rng.uniform(1e4, 1e6, 20_000)})
    frame = dd.from_pandas(loans, npartitions=8)
    on_cluster = frame.map_partitions(payments, meta=("payment", "f8")).compute()
    assert len(client.scheduler_info()["workers"]) == 2
    np.testing.assert_array_equal(on_cluster.to_numpy(), payments(loans).to_numpy())


def test_bag_of_command_lines_on_the_cluster_matches_one_process(client, tmp_path):
    from test_lines import seeded_lines

    lines = seeded_lines(20_000, seed=8)
    for part in range(4):
        (tmp_path / f"lines-{part}.txt").write_text("".join(f"{line}\n" for line in lines[part::4]))
    bag = db.read_text(str(tmp_path / "lines-*.txt"), blocksize=None)
    on_cluster = bag.map_partitions(npf.calc_lines).compute()
    expected = [reply for part in range(4) for reply in npf.calc_lines(lines[part::4])]
    assert on_cluster == expected
