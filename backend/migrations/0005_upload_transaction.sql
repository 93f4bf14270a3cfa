-- Applies one queued transaction of the desktop client as one database transaction:
-- every step is written or, when any of them fails, none is. Sent as separate requests,
-- the deletes of a transaction could go through while its inserts are refused, and the
-- account would lose rows that the client then drops from its queue.
--
-- steps is a JSON array; each step names its table and one of the kinds
--   upsert          rows inserted or, for an existing id, overwritten (the keys present)
--   guarded_upsert  rows through upsert_<table>_guarded
--   guarded_patch   rows through patch_<table>_guarded
--   patch           the columns of "values" set on the row "id"
--   delete          the rows whose id is in "ids"
-- The result is a JSON array with the number of rows each step wrote, in step order.
-- Runs with the caller's rights: row-level security decides, and a row of another user
-- fails the whole transaction with 42501.

create or replace function public.upload_step_columns(target text, keys text[])
returns text[]
language plpgsql
stable
security invoker
set search_path = public, pg_temp
as $$
declare
    known text[];
    missing text;
begin
    select array_agg(a.attname::text order by a.attnum) into known
    from pg_attribute as a
    where a.attrelid = ('public.' || quote_ident(target))::regclass and a.attnum > 0 and not a.attisdropped;
    select k into missing from unnest(keys) as k where k <> all (known) limit 1;
    if missing is not null then
        raise exception 'column %.% does not exist', target, missing using errcode = '42703';
    end if;
    return array(select c from unnest(known) as c where c = any (keys));
end;
$$;

create or replace function public.apply_upload_transaction(steps jsonb)
returns jsonb
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
declare
    step jsonb;
    kind text;
    target text;
    names text[];
    column_list text;
    assignments text;
    written integer;
    counts jsonb := '[]'::jsonb;
begin
    if steps is null or jsonb_typeof(steps) <> 'array' then
        raise exception 'steps must be a JSON array' using errcode = '22023';
    end if;
    for step in select s.value from jsonb_array_elements(steps) as s loop
        kind := step ->> 'kind';
        target := step ->> 'table';
        -- Only the synced tables; the name never reaches the SQL otherwise.
        if target is null or target not in ('prompt_categories', 'prompt_entries') then
            raise exception 'relation "public.%" does not exist', coalesce(target, '') using errcode = '42P01';
        end if;
        if kind = 'guarded_upsert' then
            execute format('select public.%I($1)', 'upsert_' || target || '_guarded') into written using step -> 'rows';
        elsif kind = 'guarded_patch' then
            execute format('select public.%I($1)', 'patch_' || target || '_guarded') into written using step -> 'rows';
        elsif kind = 'delete' then
            if jsonb_typeof(step -> 'ids') is distinct from 'array' then
                raise exception 'delete step without ids' using errcode = '22023';
            end if;
            execute format('delete from public.%I where id in (select jsonb_array_elements_text($1))', target) using step -> 'ids';
            get diagnostics written = row_count;
        elsif kind = 'upsert' then
            if jsonb_typeof(step -> 'rows') is distinct from 'array' then
                raise exception 'upsert step without rows' using errcode = '22023';
            end if;
            names := public.upload_step_columns(target, array(
                select distinct k from jsonb_array_elements(step -> 'rows') as r, jsonb_object_keys(r.value) as k));
            if 'id' <> all (names) then
                raise exception 'upsert rows without an id' using errcode = '23502';
            end if;
            select string_agg(quote_ident(c), ', '), string_agg(format('%1$I = excluded.%1$I', c), ', ') filter (where c <> 'id')
            into column_list, assignments
            from unnest(names) as c;
            execute format('insert into public.%1$I as t (%2$s) select %2$s from jsonb_populate_recordset(null::public.%1$I, $1) '
                           'on conflict (id) do %3$s',
                           target, column_list, coalesce('update set ' || assignments, 'nothing'))
                using step -> 'rows';
            get diagnostics written = row_count;
        elsif kind = 'patch' then
            if jsonb_typeof(step -> 'values') is distinct from 'object' or step ->> 'id' is null then
                raise exception 'patch step without values or id' using errcode = '22023';
            end if;
            names := public.upload_step_columns(target, array(select jsonb_object_keys(step -> 'values')));
            select string_agg(format('%1$I = r.%1$I', c), ', ') into assignments from unnest(names) as c where c <> 'id';
            if assignments is null then
                written := 0;
            else
                execute format('update public.%1$I as t set %2$s from jsonb_populate_record(null::public.%1$I, $1) as r where t.id = $2',
                               target, assignments)
                    using step -> 'values', step ->> 'id';
                get diagnostics written = row_count;
            end if;
        else
            raise exception 'unknown upload step "%"', coalesce(kind, '') using errcode = '22023';
        end if;
        counts := counts || to_jsonb(coalesce(written, 0));
    end loop;
    return counts;
end;
$$;

revoke all on function public.upload_step_columns(text, text[]) from public, anon;
revoke all on function public.apply_upload_transaction(jsonb) from public, anon;
grant execute on function public.upload_step_columns(text, text[]) to authenticated;
grant execute on function public.apply_upload_transaction(jsonb) to authenticated;
