-- One order for the writes of every device. Devices stamp their writes with the
-- server's time as each of them knows it (learned from server_time() and kept with a
-- clock that ignores changes of the device's own), so that the column guard compares
-- times of one clock. What a device's clock still gets wrong is bounded here: a stamp
-- later than the server's time plus a small tolerance counts as the server's time,
-- so a device whose clock runs ahead cannot freeze a column for everyone, and a
-- deletion from such a device cannot lie in the future. Stamps of rows and deletions
-- written before this migration by such devices are brought back to the server's
-- time.
--
-- The rules, for every guarded write:
--   * a column takes an incoming value only when the incoming stamp is later than
--     that column's stored time;
--   * a deletion removes a row only when it is later than every write the row holds;
--     a change later than the deletion brings the row back with its values;
--   * a row without id or updated_at (a deletion without deleted_at) is refused with
--     23502, as a not-null column refuses it;
--   * after delete_user_data(), a row the server does not hold is created only by a
--     write stamped after that deletion;
--   * a deletion without a time (the plain "delete" step of older apps) counts as made
--     when it arrives.
-- The procedures keep their names, parameters and results.

create or replace function public.server_time()
returns timestamptz
language sql
volatile
security invoker
set search_path = public, pg_temp
as $$ select clock_timestamp() $$;

create or replace function public.stamp_tolerance()
returns interval
language sql
immutable
as $$ select interval '5 seconds' $$;

-- A device's stamp, at most the server's time plus the tolerance.
create or replace function public.bounded_stamp(stamp timestamptz)
returns timestamptz
language sql
volatile
set search_path = public, pg_temp
as $$
    select case when stamp > clock_timestamp() + public.stamp_tolerance() then clock_timestamp() else stamp end
$$;

-- When a user last deleted all their data (delete_user_data), so that rows created
-- before that on an offline device do not come back into the emptied account.
create table if not exists public.data_deletions (
    user_id    uuid primary key default auth.uid() references auth.users (id) on delete cascade,
    cleared_at timestamptz not null
);

alter table public.data_deletions enable row level security;
revoke all on public.data_deletions from anon;
grant select, insert, update on public.data_deletions to authenticated;

drop policy if exists "own data deletions: select" on public.data_deletions;
drop policy if exists "own data deletions: insert" on public.data_deletions;
drop policy if exists "own data deletions: update" on public.data_deletions;
create policy "own data deletions: select" on public.data_deletions
    for select to authenticated using (user_id = (select auth.uid()));
create policy "own data deletions: insert" on public.data_deletions
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy "own data deletions: update" on public.data_deletions
    for update to authenticated using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));

create or replace function public.write_row_guarded(target text, incoming jsonb, whole boolean)
returns integer
language plpgsql
security invoker
set search_path = public, pg_temp
as $$
declare
    wanted text := incoming ->> 'id';
    stamp timestamptz := public.bounded_stamp((incoming ->> 'updated_at')::timestamptz);
    columns text[] := public.versioned_columns(target);
    stored jsonb;
    version public.row_versions;
    times jsonb := '{}'::jsonb;
    merged jsonb;
    row_time timestamptz;
    base_time timestamptz;
    wrote boolean := false;
    cleared timestamptz;
    inserted integer;
    col text;
begin
    perform public.check_synced_table(target);
    -- A row without its id or its time cannot take part in the order of writes: the
    -- caller is told, as a table's own not-null constraint would tell it.
    if wanted is null then
        raise exception 'null value in column "id" of relation "%"', target using errcode = '23502';
    end if;
    if stamp is null then
        raise exception 'null value in column "updated_at" of relation "%"', target using errcode = '23502';
    end if;
    execute format('select to_jsonb(t) from public.%I as t where t.id = $1 for update', target) into stored using wanted;
    select * into version from public.row_versions as v where v.row_table = target and v.row_id = wanted for update;

    if stored is null then
        -- A deletion at the same time or later wins; a patch needs the deleted row's
        -- columns to bring it back. So does the deletion of all the user's data: a row
        -- created before it on a device that was offline then stays out.
        if version.deleted_at is not null and stamp <= version.deleted_at then
            return 0;
        end if;
        select c.cleared_at into cleared from public.data_deletions as c
        where c.user_id = coalesce((incoming ->> 'user_id')::uuid, auth.uid());
        if cleared is not null and stamp <= cleared then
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
    if wanted is null then
        raise exception 'null value in column "id" of relation "%"', target using errcode = '23502';
    end if;
    if deleted is null then
        raise exception 'null value in column "deleted_at" of a deletion from "%"', target using errcode = '23502';
    end if;
    deleted := public.bounded_stamp(deleted);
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
            -- A deletion without a time comes from an app older than the ordered
            -- writes: it counts as made when it arrives, through the same guard, so it
            -- leaves its record and the row's last columns behind, and a change that
            -- arrives later brings the row back instead of being lost.
            if jsonb_typeof(step -> 'ids') is distinct from 'array' then
                raise exception 'delete step without ids' using errcode = '22023';
            end if;
            written := public.write_rows_guarded(target,
                (select coalesce(jsonb_agg(jsonb_build_object('id', i.value, 'deleted_at', clock_timestamp())), '[]'::jsonb)
                 from jsonb_array_elements_text(step -> 'ids') as i), 'delete');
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
    insert into public.data_deletions as d (user_id, cleared_at) values (auth.uid(), clock_timestamp())
    on conflict (user_id) do update set cleared_at = excluded.cleared_at;
end;
$$;

-- Stamps that skewed devices wrote in the future come back to the server's time.
update public.prompt_entries set updated_at = now() where updated_at > now() + public.stamp_tolerance();
update public.prompt_entries set created_at = now() where created_at > now() + public.stamp_tolerance();
update public.prompt_entries set deleted_at = now() where deleted_at > now() + public.stamp_tolerance();
update public.prompt_categories set updated_at = now() where updated_at > now() + public.stamp_tolerance();
update public.prompt_categories set created_at = now() where created_at > now() + public.stamp_tolerance();
update public.prompt_categories set deleted_at = now() where deleted_at > now() + public.stamp_tolerance();
update public.row_versions set deleted_at = now() where deleted_at > now() + public.stamp_tolerance();
update public.row_versions as v
set field_times = (
    select coalesce(jsonb_object_agg(f.key, case when (f.value #>> '{}')::timestamptz > now() + public.stamp_tolerance()
                                                 then to_jsonb(now()) else f.value end), '{}'::jsonb)
    from jsonb_each(v.field_times) as f)
where exists (select 1 from jsonb_each(v.field_times) as f
              where (f.value #>> '{}')::timestamptz > now() + public.stamp_tolerance());

revoke all on function public.bounded_stamp(timestamptz) from public, anon;
revoke all on function public.stamp_tolerance() from public;
grant execute on function public.bounded_stamp(timestamptz) to authenticated;
grant execute on function public.stamp_tolerance() to anon, authenticated;
grant execute on function public.server_time() to anon, authenticated;

create or replace function public.lw_schema_version() returns integer language sql immutable as $$ select 8 $$;
grant execute on function public.lw_schema_version() to anon, authenticated;
