-- The backend's schema version: the number of the last migration applied. The desktop
-- client asks it once per connection and sends only the upload steps this version
-- knows, so an app newer than its backend neither drops changes the backend cannot
-- apply nor guesses at them. Every later migration replaces this function with its own
-- number.
--
-- A backend without the function is older: at 0006 it has the field versions
-- (public.versioned_columns), at 0005 only the upload transaction.

create or replace function public.lw_schema_version() returns integer language sql immutable as $$ select 7 $$;

revoke all on function public.lw_schema_version() from public;
grant execute on function public.lw_schema_version() to anon, authenticated;
