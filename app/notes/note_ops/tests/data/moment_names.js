// Prints moment's format of each "YYYY-MM-DD<TAB>pattern" line of the file, one a line.
//   node moment_names.js NODE_MODULES FILE
const path = require("path");
const fs = require("fs");
const moment = require(path.join(process.argv[2], "moment"));
moment.locale("en");
for (const line of fs.readFileSync(process.argv[3], "utf8").split("\n")) {
  if (!line) continue;
  const [date, pattern] = line.split("\t");
  console.log(moment.utc(date, "YYYY-MM-DD", true).format(pattern));
}
