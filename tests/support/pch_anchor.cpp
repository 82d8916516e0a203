// Gives the precompiled header the test programs share a target of its own.
int main()
{
    return 0;
}
