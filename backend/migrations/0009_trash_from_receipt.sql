-- A trash counts its 30 days from when the server received it, not from a time that
-- lies further back than the write could know. A device whose clock is far behind
-- and that has not heard the server's time yet (a restart offline after its clock was
-- set back) stamps a trash weeks in the past; any other device's purge of expired
-- trash would then delete the prompt for good moments after it reached the account.
-- The same holds for a device that trashed a prompt while offline for days.
--
-- The rule: a guarded write that arrives later than its own stamp (more than the stamp
-- tolerance) has its trash time moved forward by that lateness. A trash written as it
-- happened so starts its 30 days at its receipt; a write that carries an older trash
-- time on purpose (an import of an export keeps each row's trash time, stamped with
-- the import's own time) keeps that age. A trash time never moves past the receipt.
-- The procedures keep their names, parameters and results.

create or replace function public.trash_from_receipt(incoming jsonb)
returns jsonb
language plpgsql
volatile
security invoker
set search_path = public, pg_temp
as $$
declare
    trashed timestamptz;
    stamp timestamptz;
    lateness interval;
begin
    if jsonb_typeof(incoming) <> 'object' or jsonb_typeof(incoming -> 'deleted_at') is distinct from 'string'
       or jsonb_typeof(incoming -> 'updated_at') is distinct from 'string' then
        return incoming;
    end if;
    trashed := (incoming ->> 'deleted_at')::timestamptz;
    stamp := public.bounded_stamp((incoming ->> 'updated_at')::timestamptz);
    lateness := clock_timestamp() - stamp;
    if lateness <= public.stamp_tolerance() then
        return incoming;
    end if;
    return incoming || jsonb_build_object('deleted_at',
        greatest(trashed, least(trashed + lateness, clock_timestamp())));
end;
$$;

create or replace function public.write_rows_guarded(target text, rows jsonb, kind text)
returns integer
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
declare
    item jsonb;
    written integer := 0;
begin
    if rows is null or jsonb_typeof(rows) <> 'array' then
        raise exception 'rows must be a JSON array' using errcode = '22023';
    end if;
    for item in select r.value from jsonb_array_elements(rows) as r loop
        if kind = 'delete' then
            written := written + public.delete_row_guarded(target, item ->> 'id', (item ->> 'deleted_at')::timestamptz);
        elsif jsonb_typeof(item) = 'object' then
            written := written + public.write_row_guarded(target, public.trash_from_receipt(item), kind = 'put');
        end if;
    end loop;
    return written;
end;
$$;

revoke all on function public.trash_from_receipt(jsonb) from public, anon;
grant execute on function public.trash_from_receipt(jsonb) to authenticated;

create or replace function public.lw_schema_version() returns integer language sql immutable as $$ select 9 $$;
grant execute on function public.lw_schema_version() to anon, authenticated;
