#pragma once
// Names for the rows of parameterised tests.

#include <gtest/gtest.h>

#include <string>

// Rows that carry their own name in a member `name`.
template <class Row> std::string caseName(const ::testing::TestParamInfo<Row>& row) { return row.param.name; }

template <class Row> std::string caseIndexName(const ::testing::TestParamInfo<Row>& row)
{
    return "case" + std::to_string(row.index);
}
