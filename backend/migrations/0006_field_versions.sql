-- Guarded writes by column. Devices edit offline and upload later, so one row may meet
-- changes of several devices in any order. A whole-row guard (the incoming updated_at
-- must be later than the stored one) throws away an older change of one column because
-- another device changed another column later: a reorder on one device wiped a text
-- edit made offline on another. Here every column keeps the time of its last write and
-- an incoming change of a column wins only against an older write of that same column.
--
-- A permanent deletion is guarded the same way: it removes the row only when it is later
-- than every write the row holds, and it leaves the deletion time and the row's last
-- columns behind, so that a change made after the deletion brings the row back with its
-- values and a change made before it yields.

create table if not exists public.row_versions (
    row_table   text not null check (row_table in ('prompt_categories', 'prompt_entries')),
    row_id      text not null,
    user_id     uuid not null default auth.uid() references auth.users (id) on delete cascade,
    -- column name -> time of that column's last write
    field_times jsonb not null default '{}'::jsonb,
    -- set while the row is deleted permanently; last_row holds its columns at that time
    deleted_at  timestamptz,
    last_row    jsonb,
    primary key (row_table, row_id)
);

create index if not exists row_versions_user on public.row_versions (user_id);

alter table public.row_versions enable row level security;
revoke all on public.row_versions from anon;
grant select, insert, update, delete on public.row_versions to authenticated;

drop policy if exists "own row versions: select" on public.row_versions;
drop policy if exists "own row versions: insert" on public.row_versions;
drop policy if exists "own row versions: update" on public.row_versions;
drop policy if exists "own row versions: delete" on public.row_versions;
create policy "own row versions: select" on public.row_versions
    for select to authenticated using (user_id = (select auth.uid()));
create policy "own row versions: insert" on public.row_versions
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy "own row versions: update" on public.row_versions
    for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
create policy "own row versions: delete" on public.row_versions
    for delete to authenticated using (user_id = (select auth.uid()));

-- The columns of a synced table that carry a write time of their own: all but id and
-- updated_at (which is the latest of them).
create or replace function public.versioned_columns(target text)
returns text[]
language sql
stable
security invoker
set search_path = public, pg_temp
as $$
    select array_agg(a.attname::text order by a.attnum)
    from pg_attribute as a
    where a.attrelid = ('public.' || quote_ident(target))::regclass and a.attnum > 0 and not a.attisdropped
      and a.attname not in ('id', 'updated_at');
$$;

create or replace function public.check_synced_table(target text)
returns void
language plpgsql
immutable
set search_path = public, pg_temp
as $$
begin
    -- Only the synced tables; the name never reaches the SQL otherwise.
    if target is null or target not in ('prompt_categories', 'prompt_entries') then
        raise exception 'relation "public.%" does not exist', coalesce(target, '') using errcode = '42P01';
    end if;
end;
$$;

-- Writes one incoming row: `whole` for a put (all columns), else a patch (the columns it
-- names). Returns 1 when it wrote anything, 0 when every column it carries is older than
-- the stored write of that column or the row was deleted later than this change.
create or replace function public.write_row_guarded(target text, incoming jsonb, whole boolean)
returns integer
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
declare
    wanted text := incoming ->> 'id';
    stamp timestamptz := (incoming ->> 'updated_at')::timestamptz;
    columns text[] := public.versioned_columns(target);
    stored jsonb;
    version public.row_versions;
    times jsonb := '{}'::jsonb;
    merged jsonb;
    row_time timestamptz;
    base_time timestamptz;
    wrote boolean := false;
    inserted integer;
    col text;
begin
    perform public.check_synced_table(target);
    if wanted is null or stamp is null then
        return 0;
    end if;
    execute format('select to_jsonb(t) from public.%I as t where t.id = $1 for update', target) into stored using wanted;
    select * into version from public.row_versions as v where v.row_table = target and v.row_id = wanted for update;

    if stored is null then
        -- A deletion at the same time or later wins; a patch needs the deleted row's
        -- columns to bring it back.
        if version.deleted_at is not null and stamp <= version.deleted_at then
            return 0;
        end if;
        if whole then
            merged := incoming;
            base_time := stamp;
        else
            if version.last_row is null then
                return 0;
            end if;
            merged := version.last_row || incoming;
            base_time := version.deleted_at;
        end if;
        merged := merged || jsonb_build_object('updated_at', stamp, 'user_id', coalesce(merged ->> 'user_id', auth.uid()::text));
        foreach col in array columns loop
            times := times || jsonb_build_object(col, case when incoming ? col then stamp else base_time end);
        end loop;
        -- A row of the same id that row security hides belongs to another user.
        execute format('insert into public.%1$I select * from jsonb_populate_record(null::public.%1$I, $1) on conflict (id) do nothing',
                       target) using merged;
        get diagnostics inserted = row_count;
        if inserted = 0 then
            raise exception 'new row violates row-level security policy for table "%"', target using errcode = '42501';
        end if;
        insert into public.row_versions as v (row_table, row_id, user_id, field_times, deleted_at, last_row)
        values (target, wanted, (merged ->> 'user_id')::uuid, times, null, null)
        on conflict (row_table, row_id) do update set
            user_id = excluded.user_id, field_times = excluded.field_times, deleted_at = null, last_row = null;
        return 1;
    end if;

    row_time := (stored ->> 'updated_at')::timestamptz;
    times := coalesce(version.field_times, '{}'::jsonb);
    -- Columns without a time of their own were last written with the row.
    foreach col in array columns loop
        if not times ? col then
            times := times || jsonb_build_object(col, row_time);
        end if;
    end loop;
    merged := stored;
    foreach col in array columns loop
        if incoming ? col and stamp > (times ->> col)::timestamptz then
            merged := merged || jsonb_build_object(col, incoming -> col);
            times := times || jsonb_build_object(col, stamp);
            wrote := true;
        end if;
    end loop;
    if not wrote then
        return 0;
    end if;
    merged := merged || jsonb_build_object('updated_at', greatest(row_time, stamp));
    execute format('update public.%1$I as t set (%2$s) = (select %2$s from jsonb_populate_record(null::public.%1$I, $1)) where t.id = $2',
                   target, (select string_agg(quote_ident(c), ', ') from unnest(columns || array['updated_at']) as c))
        using merged, wanted;
    insert into public.row_versions as v (row_table, row_id, user_id, field_times)
    values (target, wanted, (merged ->> 'user_id')::uuid, times)
    on conflict (row_table, row_id) do update set field_times = excluded.field_times;
    return 1;
end;
$$;

-- Deletes one row permanently when `deleted` is later than every write it holds; a row
-- changed later stays (and so comes back on the deleting device). Returns the rows
-- deleted.
create or replace function public.delete_row_guarded(target text, wanted text, deleted timestamptz)
returns integer
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
declare
    stored jsonb;
begin
    perform public.check_synced_table(target);
    if wanted is null or deleted is null then
        return 0;
    end if;
    execute format('select to_jsonb(t) from public.%I as t where t.id = $1 for update', target) into stored using wanted;
    if stored is not null then
        if deleted <= (stored ->> 'updated_at')::timestamptz then
            return 0;
        end if;
        execute format('delete from public.%I where id = $1', target) using wanted;
    end if;
    insert into public.row_versions as v (row_table, row_id, user_id, deleted_at, last_row)
    values (target, wanted, coalesce((stored ->> 'user_id')::uuid, auth.uid()), deleted, stored)
    on conflict (row_table, row_id) do update set
        deleted_at = greatest(v.deleted_at, excluded.deleted_at),
        last_row = coalesce(excluded.last_row, v.last_row);
    return case when stored is null then 0 else 1 end;
end;
$$;

-- Rows of one guarded step, applied one after another in the order given (so two changes
-- of one row in one call both count): `kind` is 'put' (whole rows), 'patch' (the columns
-- named) or 'delete' (rows of {"id", "deleted_at"}). Returns the rows written.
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
            written := written + public.write_row_guarded(target, item, kind = 'put');
        end if;
    end loop;
    return written;
end;
$$;

-- The four guarded procedures keep their names and results.
create or replace function public.upsert_prompt_categories_guarded(rows jsonb)
returns integer language sql security invoker set search_path = public, pg_temp
as $$ select public.write_rows_guarded('prompt_categories', rows, 'put') $$;

create or replace function public.upsert_prompt_entries_guarded(rows jsonb)
returns integer language sql security invoker set search_path = public, pg_temp
as $$ select public.write_rows_guarded('prompt_entries', rows, 'put') $$;

create or replace function public.patch_prompt_categories_guarded(rows jsonb)
returns integer language sql security invoker set search_path = public, pg_temp
as $$ select public.write_rows_guarded('prompt_categories', rows, 'patch') $$;

create or replace function public.patch_prompt_entries_guarded(rows jsonb)
returns integer language sql security invoker set search_path = public, pg_temp
as $$ select public.write_rows_guarded('prompt_entries', rows, 'patch') $$;

-- The upload transaction of 0005, with one more kind of step:
--   guarded_delete  rows {"id", "deleted_at"} through delete_row_guarded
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
        perform public.check_synced_table(target);
        if kind = 'guarded_upsert' then
            written := public.write_rows_guarded(target, step -> 'rows', 'put');
        elsif kind = 'guarded_patch' then
            written := public.write_rows_guarded(target, step -> 'rows', 'patch');
        elsif kind = 'guarded_delete' then
            written := public.write_rows_guarded(target, step -> 'rows', 'delete');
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

-- The account's deletion removes the write times and deletion records too.
create or replace function public.delete_user_data()
returns void
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
begin
    if auth.uid() is null then
        raise exception 'delete_user_data needs a signed-in user' using errcode = '42501';
    end if;
    delete from public.prompt_entries where user_id = auth.uid();
    delete from public.prompt_categories where user_id = auth.uid();
    delete from public.row_versions where user_id = auth.uid();
end;
$$;

revoke all on function public.versioned_columns(text) from public, anon;
revoke all on function public.check_synced_table(text) from public, anon;
revoke all on function public.write_row_guarded(text, jsonb, boolean) from public, anon;
revoke all on function public.delete_row_guarded(text, text, timestamptz) from public, anon;
revoke all on function public.write_rows_guarded(text, jsonb, text) from public, anon;
grant execute on function public.versioned_columns(text) to authenticated;
grant execute on function public.check_synced_table(text) to authenticated;
grant execute on function public.write_row_guarded(text, jsonb, boolean) to authenticated;
grant execute on function public.delete_row_guarded(text, text, timestamptz) to authenticated;
grant execute on function public.write_rows_guarded(text, jsonb, text) to authenticated;
