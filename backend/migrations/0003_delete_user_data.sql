-- Removes every prompt and category of the signed-in user (prompts first). Runs with the
-- caller's rights, so it can only ever reach the caller's own rows.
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
end;
$$;

revoke all on function public.delete_user_data() from public, anon;
grant execute on function public.delete_user_data() to authenticated;
