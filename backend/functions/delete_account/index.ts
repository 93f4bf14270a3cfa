// Deletes the calling user's account: first all of their prompts and categories (with
// the caller's own rights, through delete_user_data), then the user itself with the
// service-role key that the functions runtime provides. The platform has already
// verified the caller's access token (verify_jwt on).
import { createClient } from "npm:@supabase/supabase-js@2";

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

Deno.serve(async (req: Request) => {
  if (req.method !== "POST") return json(405, { error: "Method not allowed" });
  const authorization = req.headers.get("Authorization") ?? "";
  if (!authorization.startsWith("Bearer ")) return json(401, { error: "Missing authorization header" });

  const url = Deno.env.get("SUPABASE_URL")!;
  const asCaller = createClient(url, Deno.env.get("SUPABASE_ANON_KEY")!, {
    global: { headers: { Authorization: authorization } },
    auth: { persistSession: false },
  });
  const { data: userData, error: userError } = await asCaller.auth.getUser();
  if (userError || !userData?.user) return json(401, { error: "Invalid JWT" });

  const { error: dataError } = await asCaller.rpc("delete_user_data");
  if (dataError) return json(500, { error: dataError.message });

  const admin = createClient(url, Deno.env.get("SUPABASE_SERVICE_ROLE_KEY")!, { auth: { persistSession: false } });
  const { error: deleteError } = await admin.auth.admin.deleteUser(userData.user.id);
  if (deleteError) return json(500, { hard_delete: { message: deleteError.message } });

  return json(200, { deleted: true });
});
