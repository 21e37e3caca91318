// Each line below is one forbidden conversion; the comment lines are not.
// std::stod is named here in a comment and is no finding.
double a = std::stod(t);
double b = atof(t); double c = strtod(t, nullptr);
int d = std::sscanf(t, "%lf", &x);
int e = std::snprintf(buf, sizeof buf,
                      "%.2f", v);
os << std::fixed << std::setprecision(2) << v;
printf("%g\n", v);
int ok = std::stoi(t);  // integers are not concerned
auto url = "a%C3%A7b";  // percent-encoded text is not a format
